#!/usr/bin/env python3
"""A timestamp server for the signing tests: answers RFC 3161 requests
(POST, application/timestamp-query) with openssl ts and the throwaway
authority of make_certificates.sh, on a free port of 127.0.0.1.

    timestamp_server.py CERTIFICATES PORT_FILE

It writes its port to PORT_FILE once it listens, and serves until it is
ended."""
import http.server
import os
import subprocess
import sys
import tempfile

CERTIFICATES, PORT_FILE = sys.argv[1], sys.argv[2]


class TimestampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.TemporaryDirectory() as work:
            query_file = os.path.join(work, "query.tsq")
            reply_file = os.path.join(work, "reply.tsr")
            with open(query_file, "wb") as f:
                f.write(query)
            made = subprocess.run(
                ["openssl", "ts", "-reply", "-config", os.path.join(CERTIFICATES, "tsa.cnf"),
                 "-queryfile", query_file, "-out", reply_file],
                capture_output=True)
            if made.returncode != 0:
                self.send_error(500, made.stderr.decode(errors="replace")[:200])
                return
            with open(reply_file, "rb") as f:
                reply = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), TimestampHandler)
with open(PORT_FILE + ".new", "w") as f:
    f.write(str(server.server_port))
os.replace(PORT_FILE + ".new", PORT_FILE)
server.serve_forever()
