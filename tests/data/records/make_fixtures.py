#!/usr/bin/env python3
"""Writes the record-file fixtures of this folder, byte by byte from the file layout.

Layout of the main fixture: one text field NAME of 30 bytes, one number field COUNT of
3 digits without decimals (2-byte cells), two history slots. Record size 35, header end
38, first record at 108.
"""

def name(n, width=12):
    return n.encode().ljust(width, b' ')

def header(version=4, slots=2, pointer=1, magic=b'QJX\0', name_width=12, size=35):
    out = magic + bytes([version]) + size.to_bytes(2, 'little') + bytes([2])
    out += name('NAME', name_width) + b'A' + bytes([30])
    out += name('COUNT', name_width) + b'N' + bytes([0x30])
    return out + bytes([slots, pointer])

def blank(hw=3):
    return bytes(hw) + b' ' * 30 + bytes(2)

def rec(k, text, count, hw=3):
    return k.to_bytes(hw, 'little') + text.encode().ljust(30, b' ') + (count & 0xFFFF).to_bytes(2, 'little')

def write(fname, data):
    with open(fname, 'wb') as f:
        f.write(data)

created = header() + blank() + blank()
assert len(header()) == 38 and len(created) == 108
write('header_a30_n3_h2.phf', created)

records = created + rec(1, 'Ann', 1) + rec(2, 'Bob', 2) + rec(3, 'Cy', 3) + rec(4, 'Dee', 4)
write('four_records.phf', records)
# One stray byte before record 3: the records from there on lie one byte further on.
write('four_records_shifted.phf', records[:108 + 2 * 35] + b'\x00' + records[108 + 2 * 35:])
# The last record cut short, as a write interrupted by a full disk leaves it.
write('partial_last.phf', records[:108 + 3 * 35 + 17])
# Record 2 deleted (all-zero number, cells kept).
write('deleted_2.phf', created + rec(1, 'Ann', 1) + rec(0, 'Bob', 2) + rec(3, 'Cy', 3))
# Record 2 carries a wrong number.
write('wrong_number_2.phf', created + rec(1, 'Ann', 1) + rec(7, 'Bob', 2) + rec(3, 'Cy', 3))

write('empty.phf', b'')
write('magic_only_P.phf', b'P')
write('bad_magic.phf', b'QJ\xd8\x05' + created[4:])
write('version0.phf', header(version=0) + blank() + blank())
write('version5.phf', header(version=5) + blank() + blank())
write('truncated_header.phf', created[:20])
write('no_history_bytes.phf', created[:36])
write('size_mismatch.phf', header(size=36))
write('zero_elements.phf', b'QJX\0\x04' + (3 + 10).to_bytes(2, 'little') + b'\x01' + name('LIST') + b'a\x00\x05' + b'\x00\x01')
# The oldest magic: the single letter, the version at offset 1.
write('old_p_v3.phf', b'P' + header(version=3)[4:] + blank() + blank())
# Version 1: 2-byte record numbers and 6-byte names; record size 2 + 30 + 2.
v1 = header(version=1, name_width=6, size=34)
write('version1.phf', v1 + blank(2) + blank(2) + rec(1, 'Ann', 1, 2) + rec(2, 'Bob', 2, 2))
# A history pointer past the slot count, as a damaged header may carry.
write('pointer_past_slots.phf', header(pointer=9) + blank() + blank() + rec(1, 'Ann', 1))
# History never started.
write('pointer_zero.phf', header(pointer=0) + blank() + blank() + rec(1, 'Ann', 1))
