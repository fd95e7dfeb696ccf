#!/usr/bin/env bash
# Regenerates src/gui/piece_images.cpp, the board window's 216 piece images, from the chess
# glyphs of DejaVu Sans (Debian package fonts-dejavu-core) with ImageMagick's /usr/bin/convert.
# The output is checked in; run this only to change the images.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/make-pieces.py
