#!/bin/sh
# Draws the program's pictures from one set of shapes: the application icon as SVG and as a 256 x 256 PNG,
# and the 100 x 100 JPEG logo that the splash window and the about box show. The results are committed, so
# the build never runs this; run it again (ImageMagick's convert is needed) after changing a shape.
#
# The motif: a blue tile with white angle brackets (markup) around a gold "Q".
set -eu
cd "$(dirname "$0")"

tile='#1f4e79'
mark='#ffffff'
letter='#ffc233'
silver='#c0c0c0'

# The shapes on a 256 x 256 canvas, once for the SVG and once in ImageMagick's drawing language.
cat >htmlquintor.svg <<SVG
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect x="8" y="8" width="240" height="240" rx="44" ry="44" fill="$tile"/>
  <g fill="none" stroke-linecap="round" stroke-linejoin="round" stroke-width="18">
    <polyline points="66,82 30,128 66,174" stroke="$mark"/>
    <polyline points="190,82 226,128 190,174" stroke="$mark"/>
    <circle cx="126" cy="122" r="40" stroke="$letter"/>
    <line x1="142" y1="142" x2="170" y2="176" stroke="$letter"/>
  </g>
</svg>
SVG

draw() {
  cat <<MVG
fill '$tile' stroke none
roundrectangle 8,8 247,247 44,44
fill none stroke-linecap round stroke-linejoin round stroke-width 18
stroke '$mark'
polyline 66,82 30,128 66,174
polyline 190,82 226,128 190,174
stroke '$letter'
circle 126,122 166,122
line 142,142 170,176
MVG
}

shapes=$(draw)

# -strip keeps time stamps and other metadata out, so that running this again gives the same bytes.
convert -size 256x256 xc:none -draw "$shapes" -strip PNG32:htmlquintor.png
# The logo lies on the windows' silver background: its corners blend in although a JPEG has no alpha.
convert -size 256x256 "xc:$silver" -draw "$shapes" -resize 100x100 -quality 92 -strip logo.jpg
