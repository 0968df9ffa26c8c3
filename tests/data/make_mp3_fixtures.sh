#!/usr/bin/env bash
# Makes the small real MP3 files the audio tests read. Run from anywhere; writes beside itself.
# Needs lame, sox, id3v2 and eyeD3 (scripts/setup.sh installs them). The files are committed,
# so this only has to run again when a fixture is added or changed.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Two seconds of a chord, so that VBR has something to vary.
sox -n -r 44100 -c 2 -b 16 "$tmp/stereo.wav" synth 2 sine 440 sine 554 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$tmp/mono22.wav" synth 2 sine 330 vol 0.5

# CBR 128 kbit/s, MPEG 1 Layer III joint stereo. lame writes an "Info" header into the first
# frame, which the reader does not take for a VBR header: bit rate and play time come from
# the frame header and the file length.
lame --quiet -b 128 "$tmp/stereo.wav" cbr128.mp3
# VBR with a Xing header.
lame --quiet -V 4 "$tmp/stereo.wav" vbr_xing.mp3
# MPEG 2 Layer III mono, 64 kbit/s at 22050 Hz.
lame --quiet -m m -b 64 "$tmp/mono22.wav" mpeg2_mono.mp3
# CBR without the "Info" frame: the plain stream.
lame --quiet -b 128 -t "$tmp/stereo.wav" cbr128_noinfo.mp3

# Tags on copies of the CBR file.
cp cbr128.mp3 tag_v23.mp3
id3v2 -2 -t "Title v2" -a "Artist v2" -A "Album v2" -T "3/12" -y 2001 -g 17 -c "Comment v2" tag_v23.mp3
cp cbr128.mp3 tag_v11.mp3
id3v2 -1 -t "Title v1" -a "Artist v1" -A "Album v1" -T 7 -y 1999 -g 13 -c "Comment v1" tag_v11.mp3
cp cbr128.mp3 tag_both.mp3
id3v2 -1 -t "Title one" -a "Artist one" -T 5 -g 8 tag_both.mp3
id3v2 -2 -t "Title two" -a "Artist two" -T 6 -g 9 tag_both.mp3
# UTF-16 texts in a 2.3 tag (Czech, outside Latin-1) and a 2.4 tag whose texts stay unread.
cp vbr_xing.mp3 tag_v23_utf16.mp3
eyeD3 --quiet --to-v2.3 --encoding utf16 -t "Žluťoučký kůň" -a "Dvořák" -A "Symfonie č. 9" \
  -n 4 --recording-date 1893 -G "Classical" --add-comment "Nový svět:Popis" tag_v23_utf16.mp3 >/dev/null
cp mpeg2_mono.mp3 tag_v24_and_v1.mp3
id3v2 -1 -t "Title v1" -a "Artist v1" tag_v24_and_v1.mp3
eyeD3 --quiet --v2 -t "Title v24" -a "Artist v24" tag_v24_and_v1.mp3 >/dev/null
