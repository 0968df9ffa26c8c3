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

# MPEG 2 Layer II, 64 kbit/s at 22050 Hz (ffmpeg; only needed to make this file).
ffmpeg -v error -y -f lavfi -i "sine=frequency=330:sample_rate=22050:duration=2" -ac 2 \
  -fflags +bitexact -flags:a +bitexact -c:a mp2 -b:a 64k -f mp2 mpeg2_layer2.mp3

# Written byte by byte where no tool here writes the case. MPEG 1 Layer I, 128 kbit/s at
# 44100 Hz, stereo, 345 frames of silence (no bits allocated): 34.83 slots of 4 bytes a
# frame, so a frame is padded whenever the running slot count passes a whole number, as an
# encoder does. An ID3v2.2 tag (three-letter frames with 3-byte sizes) on a copy of the plain
# stream.
python3 - <<'PY'
import struct
frames = 345
out = bytearray()
slots = 12 * 128000 / 44100
for i in range(frames):
    padded = int((i + 1) * slots) - int(i * slots) > int(slots)
    header = bytes([0xFF, 0xFF, 0x40 | (2 if padded else 0), 0x00])
    out += header + bytes(int(slots) * 4 + (4 if padded else 0) - 4)
open('layer1.mp3', 'wb').write(out)

def frame22(fid, data):
    return fid.encode() + struct.pack('>I', len(data))[1:] + data
body = (frame22('TT2', b'\0' + 'Píseň v2.2'.encode('cp1250'))
        + frame22('TP1', b'\0Artist v2.2') + frame22('TAL', b'\0Album v2.2')
        + frame22('TRK', b'\0' + b'2/10') + frame22('TYE', b'\0' + b'1987')
        + frame22('TCO', b'\0' + b'(13)') + frame22('COM', b'\0ces\0' + 'Poznámka'.encode('cp1250'))
        + bytes(100))
size = len(body)
head = b'ID3\2\0\0' + bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
open('tag_v22.mp3', 'wb').write(head + body + open('cbr128_noinfo.mp3', 'rb').read())
PY
# The hand-made streams must decode, frame for frame.
if command -v ffprobe >/dev/null; then
  for f in layer1.mp3:345 tag_v22.mp3:78; do
    n=$(ffprobe -v error -count_frames -select_streams a:0 -show_entries stream=nb_read_frames \
      -of csv=p=0 "${f%%:*}")
    [ "$n" = "${f##*:}" ] || { echo "${f%%:*}: ffprobe reads $n frames, not ${f##*:}" >&2; exit 1; }
  done
fi

# Version 2.4 tags as eyeD3 writes them: UTF-8, and UTF-16 big-endian; the year goes to TDRC.
cp cbr128.mp3 tag_v24_utf8.mp3
eyeD3 --quiet --to-v2.4 --encoding utf8 -t "Žluťoučký kůň" -a "Dvořák" -A "Symfonie č. 9" \
  -n 4 -N 9 --recording-date 1893 -G "Classical" --add-comment "Nový svět:Popis" tag_v24_utf8.mp3 >/dev/null
cp mpeg2_layer2.mp3 tag_v24_utf16be.mp3
eyeD3 --quiet --to-v2.4 --encoding utf16-be -t "Úsvit" -a "Smetana" -A "Má vlast" \
  -n 2 --recording-date 1874-11-30 -G 32 tag_v24_utf16be.mp3 >/dev/null
