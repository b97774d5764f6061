#!/usr/bin/env bash
# Makes the signature file F.sig of an online update package F (the signed message of the
# README's "The online update"):
#   scripts/sign-update.sh KEY.pem PACKAGE VERSION EXPIRES
# KEY.pem    the Ed25519 private key (openssl genpkey -algorithm ed25519 -out KEY.pem); its
#            public key in hex is the build setting YAXO_UPDATE_KEY:
#            openssl pkey -in KEY.pem -pubout -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \n'
# PACKAGE    the package file; its file name is F (the build setting YAXO_UPDATE_PACKAGE)
# VERSION    the package's version, above that of every program it is to update (3.0.1)
# EXPIRES    the end of the offer, UTC (2026-06-30T00:00:00Z)
# Writes PACKAGE.sig beside the package; put both on the update host.
set -euo pipefail
[ $# -eq 4 ] || { sed -n '2,12p' "$0"; exit 2; }
key=$1 package=$2 version=$3 expires=$4
message=$(mktemp)
trap 'rm -f "$message" "$message.bin"' EXIT
printf 'yaxo-update 1\npackage %s\nversion %s\nexpires %s\nsha256 %s\n' "$(basename "$package")" "$version" \
  "$expires" "$(sha256sum "$package" | cut -d' ' -f1)" >"$message"
openssl pkeyutl -sign -inkey "$key" -rawin -in "$message" -out "$message.bin"
{ cat "$message"; printf 'signature %s\n' "$(od -An -tx1 "$message.bin" | tr -d ' \n')"; } >"$package.sig"
echo "$package.sig"
