#!/usr/bin/env bash
# Redraws the sample service's advertising image (files/banner.png), sized for
# the main window's banner column. The output is committed; run this only to
# change it. Needs ImageMagick and the DejaVu fonts.
set -euo pipefail
cd "$(dirname "$0")"

convert -size 140x300 gradient:'#f2a541-#d9622b' \
    -fill '#ffffff30' -draw 'circle 110,40 110,100' \
    -fill white -font DejaVu-Sans-Bold -pointsize 20 -gravity north -annotate +0+70 'Cables &\nadapters' \
    -font DejaVu-Sans -pointsize 13 -annotate +0+140 'for every\nservice bench' \
    -fill '#1b3d60' -draw 'roundrectangle 20,236 119,266 8,8' \
    -fill white -font DejaVu-Sans-Bold -pointsize 13 -annotate +0+243 'Shop now' \
    -strip -define png:exclude-chunks=date,time PNG32:files/banner.png
