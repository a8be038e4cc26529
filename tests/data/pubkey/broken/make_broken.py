#!/usr/bin/env python3
"""Writes the broken key files of this folder from the checked-in pair 821/4093: each is
one way a key file gets damaged (cut short, grown, a wrong letter or number in its header).
The texts each is refused with are in refusals.txt beside them."""
import pathlib

here = pathlib.Path(__file__).resolve().parent
pub = (here.parent / 'pair_821_4093.bkey').read_bytes()
priv = (here.parent / 'pair_821_4093.vkey').read_bytes()
# Where the second polynomial of each public key starts.
pub_857 = (here.parent / 'pair_857_4283.bkey').read_bytes()
SECOND_821, SECOND_857 = 1585, 1672

files = {
    'empty.bkey': b'',
    'cut_in_header.bkey': pub[:2],
    'cut_in_first.bkey': pub[:100],
    'cut_in_second.bkey': pub[:len(pub) - 7],
    'data_after.bkey': pub + b'x',
    'unknown_method.bkey': b'Z' + pub[1:],
    'bad_modulus.bkey': pub[:1] + b'1p' + pub[3:],
    'cut_in_first.vkey': priv[:40],
    'data_after.vkey': priv + b'\x00\x01',
    'other_ring.bkey': pub_857[:SECOND_857] + pub[SECOND_821:],
}
for name, data in files.items():
    (here / name).write_bytes(data)
