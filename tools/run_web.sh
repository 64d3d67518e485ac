#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page (build/web/) and serves it at http://127.0.0.1:8000/,
# after installing the Debian packages the build needs, if any are missing.
# Another port: tools/run_web.sh 8080. Ctrl+C stops the server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source tools/setup.sh
install_missing web
port="${1:-8000}"
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
echo "lumo16 in a web page: http://127.0.0.1:$port/ (Ctrl+C to stop)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web "$port"
