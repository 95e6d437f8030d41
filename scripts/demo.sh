#!/bin/sh
# make demo: Orvanta's automatic run and Lumbrix's set-up, under Wine.
set -e
cd "$(dirname "$0")/.."
exec scripts/with-harness.sh scripts.demo
