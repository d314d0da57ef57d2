#!/usr/bin/env python3
"""Writes seed inputs for the TlsInput fuzz target into the folder given: a self-signed P-256 certificate as PEM
and as DER, a chain of two PEM certificates, a throwaway P-256 key as PEM (it protects nothing), and a TLS 1.2
client's first flight (its ClientHello for "localhost"), taken from Python's TLS client over memory buffers, so
that the fuzzer starts inside the certificate, key and handshake parsers.
Use: python3 Tests/Fuzz/TlsInputSeeds.py Tests/Fuzz/TlsInputSeeds"""
import os
import ssl
import subprocess
import sys
import tempfile


def openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, capture_output=True)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        key = os.path.join(work, "key.pem")
        certificate = os.path.join(work, "certificate.pem")
        openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", key,
                "-out", certificate, "-days", "3650", "-subj", "/CN=localhost", "-addext",
                "subjectAltName=DNS:localhost,IP:127.0.0.1")
        openssl("x509", "-in", certificate, "-outform", "DER", "-out", os.path.join(folder, "certificate.der"))
        with open(certificate, "rb") as source:
            pem = source.read()
        with open(key, "rb") as source:
            key_pem = source.read()
    with open(os.path.join(folder, "certificate.pem"), "wb") as out:
        out.write(pem)
    with open(os.path.join(folder, "chain.pem"), "wb") as out:
        out.write(pem + pem)
    with open(os.path.join(folder, "key.pem"), "wb") as out:
        out.write(key_pem)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    client = context.wrap_bio(incoming, outgoing, server_hostname="localhost")
    try:
        client.do_handshake()
    except ssl.SSLWantReadError:
        pass
    with open(os.path.join(folder, "client-hello.bin"), "wb") as out:
        out.write(outgoing.read())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Tests/Fuzz/TlsInputSeeds")
