#!/bin/bash
# sign_check.sh [program.exe]: the release's signing step (tools/sign),
# tested with throwaway certificates made here (openssl): the program
# signed with one, its files named relative to the folder it is run from,
# verifies against it and names itself in the signature, and signing
# without a timestamp server warns;
# it does not verify against another certificate, nor once one byte of it
# has changed; and a key that does not belong to the certificate signs
# nothing and leaves the program as it was. The program is
# build-cross/ui/tolvexkit.exe unless named; it is never changed (a copy
# is signed). Exit status 0 when every check holds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
program=${1:-build-cross/ui/tolvexkit.exe}
[ -f "$program" ] || { echo "sign_check: no program \"$program\"" >&2; exit 1; }
command -v openssl >/dev/null || { echo "sign_check: needs openssl" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "sign_check: $*" >&2; status=1; }

# A self-signed code-signing certificate and its key: <name>.pem, <name>.key.
throwaway() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tolvexkit throwaway $1" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$scratch/$1.key" -out "$scratch/$1.pem" 2>/dev/null
}
throwaway signer
throwaway stranger

cp "$program" "$scratch/signed.exe"
(cd "$scratch" && "$root/tools/sign" --verify signer.pem signer.pem signer.key signed.exe \
  >/dev/null 2>sign.err) || fail "signing or verifying with the throwaway certificate failed"
grep -q "warning: no timestamp server" "$scratch/sign.err" ||
  fail "signing without a timestamp server gives no warning"
said=$(osslsigncode verify -CAfile "$scratch/signer.pem" -in "$scratch/signed.exe" 2>&1) || true
grep -q "Text description: Tolvexkit 1.01 Installer" <<<"$said" ||
  fail "the signature does not name \"Tolvexkit 1.01 Installer\""
grep -q "Subject: /CN=Tolvexkit throwaway signer" <<<"$said" || fail "the signer is not named"

osslsigncode verify -CAfile "$scratch/stranger.pem" -in "$scratch/signed.exe" >/dev/null 2>&1 &&
  fail "the signature verifies against a certificate that did not sign it"

# One byte in the middle of the program's code changed.
cp "$scratch/signed.exe" "$scratch/changed.exe"
size=$(stat -c %s "$scratch/changed.exe")
at=$((size / 3))
byte=$(od -An -tu1 -j "$at" -N1 "$scratch/changed.exe" | tr -d ' ')
printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
  dd of="$scratch/changed.exe" bs=1 seek="$at" conv=notrunc status=none
cmp -s "$scratch/signed.exe" "$scratch/changed.exe" && fail "the byte was not changed"
osslsigncode verify -CAfile "$scratch/signer.pem" -in "$scratch/changed.exe" >/dev/null 2>&1 &&
  fail "a changed program still verifies"

cp "$program" "$scratch/mismatch.exe"
tools/sign "$scratch/signer.pem" "$scratch/stranger.key" "$scratch/mismatch.exe" >/dev/null 2>&1 &&
  fail "a key that is not the certificate's signed the program"
cmp -s "$program" "$scratch/mismatch.exe" || fail "a failed signing changed the program"

[ "$status" = 0 ] && echo "sign_check: signing verified (throwaway certificate)"
exit "$status"
