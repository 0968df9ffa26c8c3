#!/usr/bin/env python3
"""Builds a tree of MP3 files for the zarn-info benchmark from the committed fixtures' audio:
ID3v2.3 tags with the seven text frames (Latin-1 and UTF-16), some with a cover picture, some
ID3v2.4 (Latin-1 and UTF-8), some ID3v1 only, some both, some none; 40 files per folder. Deterministic."""
import os, random, struct, sys

def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])

def frame(fid, data, major=3):
    size = synchsafe(len(data)) if major == 4 else struct.pack('>I', len(data))
    return fid.encode() + size + b'\0\0' + data

# Encodings: 0 single-byte, 1 UTF-16 with a byte-order mark, 3 UTF-8 (version 2.4 only).
def text(s, enc):
    if enc == 1:
        return b'\1' + s.encode('utf-16')
    if enc == 3:
        return b'\3' + s.encode('utf-8')
    return b'\0' + s.encode('latin-1', 'replace')

def comm(s, enc):
    if enc == 1:
        return b'\1eng' + ''.encode('utf-16') + b'\0\0' + s.encode('utf-16')
    if enc == 3:
        return b'\3eng\0' + s.encode('utf-8')
    return b'\0eng\0' + s.encode('latin-1', 'replace')

def id3v2(major, fields, enc, cover, rnd):
    body = b''
    ids = ['TIT2', 'TPE1', 'TALB', 'TRCK', 'TYER' if major == 3 else 'TDRC', 'TCON']
    for fid, value in zip(ids, fields[:6]):
        body += frame(fid, text(value, enc), major)
    body += frame('COMM', comm(fields[6], enc), major)
    if cover:
        body += frame('APIC', b'\0image/jpeg\0\3\0' + rnd.randbytes(cover), major)
    body += b'\0' * 512
    head = b'ID3' + bytes([major, 0, 0]) + synchsafe(len(body))
    return head + body

def id3v1(fields, rnd):
    f = lambda s, n: s.encode('latin-1', 'replace')[:n].ljust(n, b'\0')
    return (b'TAG' + f(fields[0], 30) + f(fields[1], 30) + f(fields[2], 30) + f(fields[4], 4)
            + f(fields[6], 28) + b'\0' + bytes([int(fields[3].split('/')[0]) & 0xFF])
            + bytes([rnd.randrange(148)]))

def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2400
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'data')
    audio = [open(os.path.join(data, n), 'rb').read()
             for n in ('cbr128.mp3', 'vbr_xing.mp3', 'mpeg2_mono.mp3', 'cbr128_noinfo.mp3')]
    rnd = random.Random(2024)
    words = ['Modrá', 'řeka', 'Night', 'Train', 'Song', 'Love', 'Blue', 'Žlutá', 'Road', 'Light']
    for i in range(count):
        folder = os.path.join(out, 'artist%02d' % (i // 200), 'album%03d' % (i // 40))
        os.makedirs(folder, exist_ok=True)
        fields = [' '.join(rnd.choice(words) for _ in range(3)) for _ in range(3)]
        fields += ['%d/12' % (i % 12 + 1), str(1960 + i % 60), '(%d)' % rnd.randrange(148),
                   'Comment %d' % i]
        kind = i % 6
        utf16 = i % 2 == 0
        cover = 30000 if i % 3 == 0 else 0
        head = b''
        tail = b''
        if kind in (0, 1, 2):
            head = id3v2(3, fields, 1 if utf16 else 0, cover, rnd)
        elif kind == 3:
            head = id3v2(4, fields, 3 if (i // 6) % 2 == 0 else 0, cover, rnd)
        if kind in (2, 4):
            tail = id3v1(fields, rnd)
        name = os.path.join(folder, '%04d %s.mp3' % (i, fields[0].split()[0]))
        with open(name, 'wb') as f:
            f.write(head + audio[i % len(audio)] + tail)
    print(count)

main()
