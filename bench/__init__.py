"""Benchmarks (run as modules: scripts/with-harness.sh bench.orvanta_bench); they print figures, never assert."""
