"""Runners of the demo and the screenshots (run as modules: scripts/with-harness.sh scripts.demo)."""
