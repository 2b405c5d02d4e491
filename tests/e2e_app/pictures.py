"""Screenshots as arrays of RGB rows, and the comparisons the scenarios make on them.

A rectangle is (left, top, width, height) in the picture's pixels.
"""
import numpy
from PIL import Image


def load(path):
    return numpy.asarray(Image.open(path).convert("RGB"))


def save(picture, path):
    Image.fromarray(picture).save(path)


def crop(picture, rect):
    x, y, w, h = rect
    return picture[y:y + h, x:x + w]


def uniform(picture):
    """Whether every pixel has one colour."""
    return bool((picture == picture[0, 0]).all())


def pixel(picture, x, y):
    """The colour at (x, y) as RRGGBB."""
    r, g, b = (int(v) for v in picture[y, x])
    return f"{r:02X}{g:02X}{b:02X}"


def differing(a, b, rect):
    """How many pixels of the rectangle differ between two pictures."""
    ca, cb = crop(a, rect), crop(b, rect)
    if ca.shape != cb.shape:
        raise ValueError(f"pictures of different sizes: {a.shape[:2]} and {b.shape[:2]}")
    return int(numpy.any(ca != cb, axis=2).sum())


def differing_rows(a, b, rect):
    """First and last row (from the rectangle's top) in which two pictures differ, or None."""
    rows = numpy.flatnonzero(numpy.any(crop(a, rect) != crop(b, rect), axis=(1, 2)))
    return (int(rows[0]), int(rows[-1])) if rows.size else None


def dark_pixels(picture):
    """Pixels darker than 30 % grey (text, icons) by their luma."""
    luma = picture[..., 0] * 0.299 + picture[..., 1] * 0.587 + picture[..., 2] * 0.114
    return int((luma < 0.3 * 255).sum())


def first_row_of(picture, x, top, height, colour):
    """The first row from top in column x of the given RRGGBB colour, or None."""
    want = numpy.array([int(colour[i:i + 2], 16) for i in (0, 2, 4)], dtype=numpy.uint8)
    column = picture[top:top + height, x]
    rows = numpy.flatnonzero(numpy.all(column == want, axis=1))
    return int(rows[0]) if rows.size else None


def reduced(picture, bits):
    """Each channel cut to its top bits (red, green, blue): the precision a display keeps."""
    masks = numpy.array([(0xFF << (8 - b)) & 0xFF for b in bits], dtype=numpy.uint8)
    return picture & masks


def doubled(picture):
    return picture.repeat(2, axis=0).repeat(2, axis=1)


def find(big, small):
    """Where small lies pixel for pixel inside big, as (dx, dy), or None."""
    h, w = small.shape[:2]
    for dy in range(big.shape[0] - h + 1):
        for dx in range(big.shape[1] - w + 1):
            if numpy.array_equal(big[dy:dy + h, dx:dx + w], small):
                return dx, dy
    return None


def from_pixels(data, width, height, bytes_per_line, bits_per_pixel, masks, big_endian=False):
    """An X image (ZPixmap) of a true-colour visual as RGB, each channel widened to 8 bits by
    repeating its top bits, as a picture viewer shows it."""
    if bits_per_pixel == 32 and tuple(masks) == (0xFF0000, 0xFF00, 0xFF) and not big_endian:
        # The common case, blue green red and a pad byte in memory: a view, no arithmetic.
        rows = numpy.frombuffer(data, dtype=numpy.uint8).reshape(height, bytes_per_line)
        return numpy.ascontiguousarray(rows[:, :width * 4].reshape(height, width, 4)[:, :, 2::-1])
    kind = {16: "u2", 32: "u4"}.get(bits_per_pixel)
    if kind is None:
        raise ValueError(f"{bits_per_pixel} bits a pixel")
    words = numpy.frombuffer(data, dtype=(">" if big_endian else "<") + kind)
    words = words.reshape(height, bytes_per_line * 8 // bits_per_pixel)[:, :width].astype(numpy.uint32)
    channels = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        bits = bin(mask).count("1")
        value = (words & mask) >> shift
        if bits >= 8:
            value = value >> (bits - 8)
        else:
            value = (value << (8 - bits)) | (value >> max(0, 2 * bits - 8))
        channels.append(value.astype(numpy.uint8))
    return numpy.dstack(channels)
