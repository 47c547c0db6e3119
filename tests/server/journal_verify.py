#!/usr/bin/python3
"""Verifies an Orvo journal export on its own: python3 journal_verify.py FILE [PUBLIC_KEY]

Written from the file's documentation (docs/journal-format.md), not from the server's code:
every entry's hash is SHA-256 over the previous hash and its body, every signature is the
shop's Ed25519 key's, the entries follow each other without a gap, the count is right, and
every transaction's record beside its newest entry hashes to the digest that entry holds.
Exits 0 and prints "ok" when the file is sound, else names the first bad line and exits 1.
"""
import hashlib
import json
import struct
import sys

import nacl.exceptions
import nacl.signing


def fail(line, why):
    print(f"line {line}: {why}")
    sys.exit(1)


RECORD_KINDS = ("sale", "refund", "replay")


def record_digest(body):
    """The digest a format 2 or 3 sale, refund or replay entry holds: its payload's first field."""
    at = 16
    for _ in range(2):  # time, kind
        (n,) = struct.unpack(">I", body[at:at + 4])
        at += 4 + n
    at += 8 + 4  # reference, the payload's length
    (n,) = struct.unpack(">I", body[at:at + 4])
    return body[at + 4:at + 4 + n]


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    header = json.loads(lines[0])
    # Version 1 files hold format 1 entries only, without records: the same checks read them.
    if header.get("format") != "orvo-journal" or header.get("version") not in (1, 2):
        fail(1, "not an orvo-journal export of version 1 or 2")
    key_hex = sys.argv[2] if len(sys.argv) > 2 else header["public_key"]
    key = nacl.signing.VerifyKey(bytes.fromhex(key_hex))
    prev = bytes.fromhex(header["first_prev_hash"])
    seq = None
    for n, raw in enumerate(lines[1:], start=2):
        e = json.loads(raw)
        body = bytes.fromhex(e["body"])
        if bytes.fromhex(e["prev_hash"]) != prev:
            fail(n, f"entry {e['seq']} does not follow the entry before it")
        digest = hashlib.sha256(prev + body).digest()
        if digest.hex() != e["hash"]:
            fail(n, f"entry {e['seq']}: its hash does not match its bytes")
        try:
            key.verify(digest, bytes.fromhex(e["signature"]))
        except nacl.exceptions.BadSignatureError:
            fail(n, f"entry {e['seq']}: bad signature")
        # The body starts with the format (1 to 3) and the entry's number, 8 bytes big-endian.
        fmt, body_seq = struct.unpack(">qq", body[:16])
        if fmt not in (1, 2, 3) or body_seq != e["seq"] or (seq is not None and body_seq != seq + 1):
            fail(n, f"entry {e['seq']}: out of sequence")
        # Format 1 entries carry the record in their body; format 2 and 3 ones its digest.
        if fmt >= 2 and e["kind"] in RECORD_KINDS and "record" in e:
            if e["record"] is None:
                fail(n, f"entry {e['seq']}: transaction {e['ref']} is no longer stored")
            if hashlib.sha256(bytes.fromhex(e["record"])).digest() != record_digest(body):
                fail(n, f"transaction {e['ref']} no longer matches its entry {e['seq']}")
        seq, prev = body_seq, digest
    if len(lines) - 1 != header["count"]:
        fail(1, f"the header says {header['count']} entries, the file has {len(lines) - 1}")
    print(f"ok: {header['count']} entries")


if __name__ == "__main__":
    main()
