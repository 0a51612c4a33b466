#!/usr/bin/env bash
# Throwaway certificates for the signing tests, in DIR (made private):
#   password                 the password of every .pfx here
#   good.pfx, good.pem       for code signing, valid for two days
#   expired.pfx              for code signing, valid in 2020 only
#   not-yet-valid.pfx        for code signing, valid from 2040
#   no-code-signing.pfx      valid now, for servers only
#   tsa.pem, tsa.key, tsa.cnf  a timestamp authority for openssl ts
# Each is self-signed, so that it is its own trust anchor.
#   make_certificates.sh DIR
set -euo pipefail
dir=$1
rm -rf "$dir" && mkdir -p "$dir" && chmod 700 "$dir"
cd "$dir"
head -c 24 /dev/urandom | base64 >password
cat >ca.cnf <<'CONFIG'
[ca]
default_ca = throwaway
[throwaway]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
[code_signing]
extendedKeyUsage = codeSigning
[server]
extendedKeyUsage = serverAuth
[timestamping]
extendedKeyUsage = critical,timeStamping
CONFIG
: >index.txt
echo 01 >serial

# make NAME EXTENSIONS START END: NAME.key, NAME.pem and NAME.pfx.
make() {
  openssl req -new -newkey rsa:2048 -nodes -subj "/CN=Kelvaro test $1" -keyout "$1.key" \
    -out "$1.csr" 2>/dev/null
  openssl ca -batch -config ca.cnf -selfsign -keyfile "$1.key" -in "$1.csr" -out "$1.pem" \
    -extensions "$2" -startdate "$3" -enddate "$4" -notext 2>/dev/null
  openssl pkcs12 -export -inkey "$1.key" -in "$1.pem" -out "$1.pfx" -passout file:password
}
day() { date -u -d "$1" +%Y%m%d%H%M%SZ; }
make good code_signing "$(day '-1 hour')" "$(day '+2 days')"
make expired code_signing 20200101000000Z 20210101000000Z
make not-yet-valid code_signing 20400101000000Z 20410101000000Z
make no-code-signing server "$(day '-1 hour')" "$(day '+2 days')"
make tsa timestamping "$(day '-1 hour')" "$(day '+2 days')"

cat >tsa.cnf <<CONFIG
[tsa]
default_tsa = throwaway_tsa
[throwaway_tsa]
dir = $PWD
serial = \$dir/tsa-serial
signer_cert = \$dir/tsa.pem
signer_key = \$dir/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
CONFIG
echo 01 >tsa-serial
