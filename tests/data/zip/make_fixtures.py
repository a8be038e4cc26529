#!/usr/bin/env python3
"""Writes the ZIP fixtures of the archive tests: archives from another maker, and crafted ones
that extraction must refuse. Run it here to make them again; the files are checked in."""
import zipfile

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
archive("backslash_dotdot.zip", [(entry("..\\evil.txt"), b"evil")])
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
