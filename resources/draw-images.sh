#!/usr/bin/env bash
# Redraws the program's own pictures: the 440x270 splash image and the 48x48
# icon. Their output is committed; run this only to change them.
# Needs ImageMagick and the DejaVu fonts (Debian: imagemagick fonts-dejavu-core).
set -euo pipefail
cd "$(dirname "$0")"

# No time stamps or other metadata, so that a redraw gives the same bytes.
deterministic=(-strip -define png:exclude-chunks=date,time)

# Splash: a night-blue card with rounded corners (transparent outside them),
# the product name, a thin accent line and a line that says what is going on.
convert -size 440x270 gradient:'#24507a-#0d1f33' \
    \( -size 440x270 xc:none -fill white -draw 'roundrectangle 0,0 439,269 18,18' \) \
    -compose DstIn -composite -compose Over \
    -fill '#f2a541' -draw 'rectangle 40,150 400,153' \
    -fill '#ffffff22' -draw 'circle 380,60 380,140' \
    -fill '#ffffff14' -draw 'circle 330,230 330,300' \
    -font DejaVu-Sans-Bold -pointsize 48 -fill white -annotate +40+130 'Quorvane' \
    -font DejaVu-Sans -pointsize 15 -fill '#c9d8e8' -annotate +40+185 'Firmware and service tool catalogue' \
    -font DejaVu-Sans -pointsize 12 -fill '#8fa9c4' -annotate +40+240 'Loading the catalogue, please wait...' \
    "${deterministic[@]}" PNG32:Splash1.png

# Icon: the same colours on a rounded 48x48 tile with a white Q, stored as one
# 32-bit image.
convert -size 48x48 xc:none \
    -fill '#1b3d60' -draw 'roundrectangle 1,1 46,46 9,9' \
    -fill '#f2a541' -draw 'rectangle 8,38 39,40' \
    -font DejaVu-Sans-Bold -pointsize 34 -fill white -gravity center -annotate +0-3 'Q' \
    -define icon:auto-resize=48 -strip icon_default.ico
