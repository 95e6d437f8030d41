"""Runners of the demo and the screenshots, and the simulated driver's command line (run as
modules: scripts/with-harness.sh scripts.demo)."""
