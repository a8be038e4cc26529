#!/usr/bin/env python3
"""Writes the ZIP fixtures of the archive tests: archives from another maker, and crafted ones
that extraction must refuse. Run it here to make them again; the files are checked in."""
import zipfile
import zlib

STAMP = (2001, 2, 3, 4, 5, 6)


def entry(name, attr=None, system=None, method=zipfile.ZIP_DEFLATED):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = method
    if attr is not None:
        info.external_attr = attr << 16
    if system is not None:
        info.create_system = system
    return info


def archive(path, entries):
    with zipfile.ZipFile(path, "w") as z:
        for info, data in entries:
            z.writestr(info, data)


archive("foreign.zip", [
    (entry("Fotos/"), b""),
    (entry("Fotos/\u00dcbersicht.txt"), "Gr\u00fc\u00dfe\n".encode() * 50),
    (entry("leer/"), b""),
    (entry("readme.txt"), b"read me\n"),
])
archive("dotdot.zip", [(entry("../evil.txt"), b"evil")])
archive("nested_dotdot.zip", [(entry("a/b.txt"), b"fine"), (entry("a/../../evil.txt"), b"evil")])
# Made on MS-DOS or Windows (system 0), where '\\' separates folders; on Unix it is part of a name.
archive("backslash_dotdot.zip", [(entry("..\\evil.txt", system=0), b"evil")])
archive("dos_folders.zip", [(entry("Ordner\\", system=0), b""), (entry("Ordner\\datei.txt", system=0), b"Datei\n")])
archive("absolute.zip", [(entry("/tmp/zelvane-zip-test-evil.txt"), b"evil")])
archive("symlink.zip", [(entry("ok.txt"), b"fine"), (entry("link", 0o120777, 3), b"/etc/passwd")])
archive("fifo.zip", [(entry("pipe", 0o010644, 3), b"")])
# The same path under two spellings; the same name twice the library itself refuses.
archive("duplicate.zip", [(entry("a.txt"), b"one"), (entry("./a.txt"), b"two")])
archive("file_then_folder.zip", [(entry("a"), b"file"), (entry("a/b.txt"), b"below a file")])

# A damaged second entry: stored, so that one flipped content byte fails its checksum only
# after the first entry has been written.
archive("bad_crc.zip", [(entry("first.txt"), b"first entry\n" * 100),
                        (entry("second.txt", method=zipfile.ZIP_STORED), b"SECOND-ENTRY-CONTENT")])
data = bytearray(open("bad_crc.zip", "rb").read())
at = data.find(b"SECOND-ENTRY-CONTENT")
data[at] ^= 0x01
open("bad_crc.zip", "wb").write(data)

whole = open("foreign.zip", "rb").read()
open("truncated.zip", "wb").write(whole[: len(whole) // 2])
open("not_a_zip.zip", "wb").write(b"This is a plain text file, not an archive.\n")


def patch_headers(path, offset_local, offset_central, value):
    """Sets one 16-bit field in the local and the central header of every entry."""
    data = bytearray(open(path, "rb").read())
    for signature, offset in ((b"PK\x03\x04", offset_local), (b"PK\x01\x02", offset_central)):
        at = data.find(signature)
        while at >= 0:
            data[at + offset:at + offset + 2] = value(int.from_bytes(data[at + offset:at + offset + 2], "little")).to_bytes(2, "little")
            at = data.find(signature, at + 4)
    open(path, "wb").write(data)


# Marked as encrypted (flag bit 0), and packed with a method no reader here knows (97).
archive("encrypted.zip", [(entry("secret.txt", method=zipfile.ZIP_STORED), b"not really encrypted")])
patch_headers("encrypted.zip", 6, 8, lambda flags: flags | 1)
archive("unknown_method.zip", [(entry("odd.txt", method=zipfile.ZIP_STORED), b"odd method")])
patch_headers("unknown_method.zip", 8, 10, lambda method: 97)


def patch_word(path, offset_local, offset_central, value):
    """Sets one 32-bit field in the local and the central header of the only entry."""
    data = bytearray(open(path, "rb").read())
    for signature, offset in ((b"PK\x03\x04", offset_local), (b"PK\x01\x02", offset_central)):
        at = data.find(signature) + offset
        data[at:at + 4] = value.to_bytes(4, "little")
    open(path, "wb").write(data)


def deflated(path, content, stream, size=None, crc=None):
    """An archive of one deflated entry whose data is the raw deflate stream given, claiming
    the size and checksum given (those of content unless told)."""
    archive(path, [(entry("x.txt", method=zipfile.ZIP_STORED), stream)])
    patch_headers(path, 8, 10, lambda method: 8)
    patch_word(path, 14, 16, zlib.crc32(content) if crc is None else crc)
    patch_word(path, 22, 24, len(content) if size is None else size)


def raw_deflate(content, finish=True):
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    return packer.compress(content) + packer.flush(zlib.Z_FINISH if finish else zlib.Z_SYNC_FLUSH)


# Deflated entries whose content is damaged: the inflating and the checks find each only while
# the entry is being written.
CONTENT = b"deflated content of a damaged entry\n" * 40
deflated("deflate_bad_crc.zip", CONTENT, raw_deflate(CONTENT), crc=zlib.crc32(CONTENT) ^ 1)
deflated("deflate_broken.zip", CONTENT, b"\x07" + raw_deflate(CONTENT)[1:])
deflated("deflate_cut.zip", CONTENT, raw_deflate(CONTENT, finish=False))
deflated("deflate_longer.zip", CONTENT, raw_deflate(CONTENT), size=len(CONTENT) - 1)
deflated("deflate_shorter.zip", CONTENT, raw_deflate(CONTENT), size=len(CONTENT) + 1)


def overlapping(path):
    """Two entries whose bytes overlap: the first stored entry's data quotes the local header
    and data of the second, and the central directory points the second into the first."""
    import io
    inner = io.BytesIO()
    with zipfile.ZipFile(inner, "w") as z:
        z.writestr(entry("b.txt", method=zipfile.ZIP_STORED), b"B" * 64)
    inner = inner.getvalue()
    inner = inner[: inner.find(b"PK\x01\x02")]
    archive(path, [(entry("a.txt", method=zipfile.ZIP_STORED), inner),
                   (entry("b.txt", method=zipfile.ZIP_STORED), b"B" * 64)])
    data = bytearray(open(path, "rb").read())
    first_data = 30 + len("a.txt")
    second = data.find(b"PK\x01\x02", data.find(b"PK\x01\x02") + 4)
    data[second + 42:second + 46] = first_data.to_bytes(4, "little")
    open(path, "wb").write(data)


overlapping("overlap.zip")
