#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz programs that are made rather than copied:
a tiny TrueType font, tiny WAV and Ogg Vorbis sounds, command lines and scene calls.
The input map seed is the shipped map; the preferences seeds come from the store itself
(OUTPOST_FUZZ_MAKE_SEEDS, see prefs_fuzz.cpp). Run from anywhere; rewrites in place."""
import ctypes
import ctypes.util
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def out(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- font
def tiny_ttf():
    """Two glyphs (.notdef and a triangle for 'A'), the tables stb_truetype reads."""
    glyph = struct.pack(">hhhhh", 1, 0, 0, 500, 700) + struct.pack(">H", 2) + struct.pack(">H", 0)
    glyph += bytes([1, 1, 1]) + struct.pack(">hhh", 0, 500, -250) + struct.pack(">hhh", 0, 0, 700)
    if len(glyph) % 2:
        glyph += b"\0"
    tables = {}
    tables[b"glyf"] = glyph
    tables[b"loca"] = struct.pack(">HHH", 0, 0, len(glyph) // 2)
    tables[b"head"] = struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                                  0, 0, 500, 700, 0, 8, 2, 0, 0)
    tables[b"hhea"] = struct.pack(">Ihhh H hhh hhh hhhh h H", 0x10000, 800, -200, 0, 600, 0, 0, 500, 1, 0, 0,
                                  0, 0, 0, 0, 0, 2)
    tables[b"hmtx"] = struct.pack(">HhHh", 500, 0, 600, 0)
    tables[b"maxp"] = struct.pack(">IH", 0x5000, 2)
    seg = struct.pack(">HHHHHHH", 4, 0, 0, 0, 0, 0, 0)  # placeholder, rebuilt below
    end, start, delta = [65, 0xFFFF], [65, 0xFFFF], [(1 - 65) & 0xFFFF, 1]
    body = struct.pack(">HHHH", 4, 2, 0, 0)  # segCountX2, searchRange, entrySelector, rangeShift
    body += struct.pack(">HH", *end) + b"\0\0" + struct.pack(">HH", *start)
    body += struct.pack(">HH", *delta) + struct.pack(">HH", 0, 0)
    seg = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + seg
    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    head = struct.pack(">IHHHH", 0x10000, len(tags), 0, 0, 0)
    data = b""
    for t in tags:
        blob = tables[t]
        head += t + struct.pack(">III", 0, offset + len(data), len(blob))
        data += blob + b"\0" * (-len(blob) % 4)
    return head + data


def fonts():
    out("font", "tiny.ttf", tiny_ttf())
    # The start of the shipped font: its table directory, then bytes cut off.
    with open(os.path.join(ROOT, "content", "fonts", "DejaVuSans.ttf"), "rb") as f:
        out("font", "truncated_dejavu_head.ttf", f.read(2048))


# ---------------------------------------------------------------- sound
def wav(fmt, channels, rate, bits, frames, extensible=False):
    def sample(i):
        return math.sin(i * 0.3) * 0.5

    data = b""
    for i in range(frames):
        for _ in range(channels):
            s = sample(i)
            if fmt == 3:
                data += struct.pack("<f" if bits == 32 else "<d", s)
            elif bits == 8:
                data += bytes([int(128 + s * 127)])
            elif bits == 16:
                data += struct.pack("<h", int(s * 32767))
            elif bits == 24:
                data += struct.pack("<i", int(s * 8388607))[:3]
            else:
                data += struct.pack("<i", int(s * 2147483647))
    block = channels * bits // 8
    if extensible:
        fmt_chunk = struct.pack("<HHIIHH", 0xFFFE, channels, rate, rate * block, block, bits)
        fmt_chunk += struct.pack("<HHI", 22, bits, 0) + struct.pack("<H", fmt) + bytes(14)
    else:
        fmt_chunk = struct.pack("<HHIIHH", fmt, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt_chunk)) + fmt_chunk
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def ogg(path, channels, rate, frames):
    """Through libsndfile's Vorbis encoder, when the library is on the machine."""
    name = ctypes.util.find_library("sndfile") or "libsndfile.so.1"
    try:
        lib = ctypes.CDLL(name)
    except OSError:
        return False

    class Info(ctypes.Structure):
        _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                    ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]

    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(Info)]
    lib.sf_write_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    info = Info(0, rate, channels, 0x200000 | 0x0060, 0, 0)  # SF_FORMAT_OGG | SF_FORMAT_VORBIS
    f = lib.sf_open(path.encode(), 0x20, ctypes.byref(info))  # SFM_WRITE
    if not f:
        return False
    n = frames * channels
    buf = (ctypes.c_float * n)(*[math.sin(i * 0.05) * 0.4 for i in range(n)])
    lib.sf_write_float(f, buf, n)
    lib.sf_close(f)
    return True


def sounds():
    out("audio_clip", "mono16.wav", wav(1, 1, 22050, 16, 64))
    out("audio_clip", "stereo8.wav", wav(1, 2, 11025, 8, 32))
    out("audio_clip", "mono24.wav", wav(1, 1, 48000, 24, 32))
    out("audio_clip", "stereo_float.wav", wav(3, 2, 44100, 32, 16))
    out("audio_clip", "mono_double_extensible.wav", wav(3, 1, 8000, 64, 16, extensible=True))
    d = os.path.join(HERE, "corpus", "audio_clip")
    for channels, name in ((1, "mono.ogg"), (2, "stereo.ogg")):
        if not ogg(os.path.join(d, name), channels, 8000, 800):
            print("no libsndfile with Vorbis: %s not made" % name)


# ---------------------------------------------------------------- command lines
def command_lines():
    lines = {
        "headless_level": ["--headless", "--scene", "Compound", "--frames", "600"],
        "screenshot": ["--scene", "Compound", "--autostart", "--frames", "90", "--screenshot", "/tmp/x.png",
                       "--data-dir", "/tmp/d"],
        "window": ["--width", "1920", "--height", "1080", "--fullscreen", "--content", "content"],
        "autoplay_gun": ["--autoplay", "--gun", "shotgun", "--hold-fire"],
        "missing_value": ["--frames", "--headless"],
        "help": ["-h"],
    }
    for name, args in lines.items():
        out("command_line", name, b"\0".join(a.encode() for a in args))


# ---------------------------------------------------------------- scene calls
class Provider:
    """Builds bytes that FuzzedDataProvider hands back in the order asked: strings
    from the front, numbers from the back."""

    def __init__(self):
        self.front, self.back = bytearray(), bytearray()

    def string(self, s):
        self.front += s.encode().replace(b"\\", b"\\\\") + b"\\x"

    def small(self, value, lo):  # ConsumeIntegralInRange over a range below 256
        self.back.append(value - lo)

    def int32(self, v):
        r = (v + 2**31) & 0xFFFFFFFF
        self.back += bytes([(r >> s) & 0xFF for s in (24, 16, 8, 0)])

    def boolean(self, b):
        self.back.append(1 if b else 0)

    def zero_float(self):  # the upper half of the range at probability 0
        self.back += bytes([1, 0, 0, 0, 0])

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


KIND = {"float": 0, "int": 1, "bool": 2, "string": 3, "vec3": 4, "object": 5, "unknown": 7}


def scene_call(type_name, method, params, invokes=1):
    p = Provider()
    p.string(type_name)
    p.string(method)
    p.small(len(params), 0)
    for kind, value, obj in params:
        p.small(KIND[kind], -1)
        p.zero_float()
        p.int32(value if kind == "int" else 0)
        p.boolean(kind == "bool" and value)
        p.string(value if kind == "string" else "")
        for _ in range(3):
            p.zero_float()
        p.small(obj, 0)
    p.small(invokes, 1)
    return p.bytes()


def scene_calls():
    calls = {
        "open_plain": ("Gate", "Open", []),
        "open_int_on_derived": ("SlidingGate", "Open", [("int", 3, 0)]),
        "slide_two_args": ("SlidingGate", "Slide", [("int", 2, 0), ("float", 0, 0)]),
        "say_text_at": ("Gate", "Say", [("string", "hi", 0), ("vec3", 0, 0)]),
        "link_other_gate": ("Gate", "Link", [("object", 0, 1)]),
        "link_destroyed": ("Gate", "Link", [("object", 0, 3)]),
        "unregistered": ("Gate", "Secret", []),
        "unknown_type": ("Window", "Open", [("bool", True, 0)]),
    }
    for name, (t, m, params) in calls.items():
        out("scene_call", name, scene_call(t, m, params, 2))


# ---------------------------------------------------------------- input map overrides
def input_maps():
    out("input_map", "overrides.json",
        b'{"bindings":[{"action":"Player/Jump","index":0,"path":"<Keyboard>/space",'
        b'"overridePath":"<Keyboard>/j"}]}')
    out("input_map", "composite_and_hold.json",
        b'{"maps":[{"name":"P","actions":[{"name":"Fire","interaction":"hold(duration=0.4)",'
        b'"processors":"scale(factor=2)","bindings":[{"path":"<Mouse>/leftButton"},'
        b'{"composite":"1DAxis","whichSideWins":"neither","parts":[{"part":"negative","path":"<Keyboard>/s"},'
        b'{"part":"positive","path":"<Keyboard>/w"}]}]}]}]}')


if __name__ == "__main__":
    fonts()
    sounds()
    command_lines()
    scene_calls()
    input_maps()
