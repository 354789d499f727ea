#!/usr/bin/env python3
"""Small HTTP server for the tests; listens on 127.0.0.1 only.

Usage: test_http_server.py FOLDER [MAX_SECONDS]

Prints "PORT <n>" on stdout once it listens on an ephemeral port, and exits
when its stdin closes or after MAX_SECONDS (default 600), whichever is first.

Routes:
  /<path>                 the file FOLDER/<path>; 404 with an HTML body when missing
  /gzip/<path>            the same file, gzip-encoded when the request accepts gzip
  /redirect/N[/<path>]    302 to /redirect/N-1[/<path>]; /redirect/1 goes to /<path>
                          (default /_final, which answers "end of redirect chain\n")
  /status/<code>          that status (400 to 599) with an HTML body
  /stall[?seconds=S]      200 with a Content-Length of 1000, sends 10 bytes, then
                          sleeps S seconds (default 10, at most 30) and closes
  /endless[?seconds=S]    200 without a length, then an endless body of "x" (until the
                          client goes or S seconds pass, default 60, at most 120)
  /gzipbomb?mib=N         200, gzip-encoded, whose body decodes to N MiB of zero bytes
                          (default 80, at most 512); the encoded body is about N KiB
  /trickle?bytes=N&interval=S  200 with a Content-Length of N (default 240), then one
                          byte every S seconds (default 0.5)
  /_redirect_to?location=L  302 to L, which must be a local path ("/...") or a file: URL
  /_last_headers          the request header lines of the last request that did not
                          start with "/_", as received
  /_requests              "METHOD PATH" of every such request, one a line, in order
"""

import gzip
import http.server
import mimetypes
import os
import sys
import threading
import time
import urllib.parse
import zlib

ROOT = ""
STATE_LOCK = threading.Lock()
LAST_HEADERS = b""
REQUESTS = []


def html_page(code, title):
    return ("<!DOCTYPE html>\r\n<html><head><title>%d %s</title></head>\r\n"
            "<body><h1>%s</h1><p>The test server answered %d.</p></body></html>\r\n"
            % (code, title, title, code)).encode("ascii")


BOMBS = {}


def gzip_bomb(mib):
    """gzip bytes that decode to mib MiB of zeros, made once per size."""
    with STATE_LOCK:
        if mib in BOMBS:
            return BOMBS[mib]
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    block = bytes(1 << 20)
    parts = [packer.compress(block) for _ in range(mib)]
    parts.append(packer.flush())
    data = b"".join(parts)
    with STATE_LOCK:
        BOMBS[mib] = data
    return data


def query_number(query, name, default, low, high):
    try:
        value = float(query.get(name, [str(default)])[0])
    except ValueError:
        value = default
    return max(low, min(value, high))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "NimbrelTestServer/1.0"
    disable_nagle_algorithm = True  # headers and body go out at once

    def log_message(self, fmt, *args):
        pass

    def send_body(self, code, body, content_type="text/html", extra=None):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (extra or []):
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_error_page(self, code):
        titles = {403: "Forbidden", 404: "Not Found"}
        self.send_body(code, html_page(code, titles.get(code, "Error")))

    def redirect(self, location):
        body = html_page(302, "Found").replace(b"</body>", b"<a href=\"%s\">moved</a></body>"
                                               % location.encode("utf-8"))
        self.send_body(302, body, extra=[("Location", location)])

    def file_bytes(self, rel):
        rel = urllib.parse.unquote(rel).lstrip("/")
        full = os.path.realpath(os.path.join(ROOT, rel))
        if not (full == ROOT or full.startswith(ROOT + os.sep)) or not os.path.isfile(full):
            return None, None
        with open(full, "rb") as f:
            data = f.read()
        return data, mimetypes.guess_type(full)[0] or "application/octet-stream"

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        global LAST_HEADERS
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        query = urllib.parse.parse_qs(url.query)
        if not path.startswith("/_"):
            with STATE_LOCK:
                LAST_HEADERS = bytes(self.headers)
                REQUESTS.append("%s %s" % (self.command, self.path))

        if path == "/_last_headers":
            with STATE_LOCK:
                body = LAST_HEADERS
            self.send_body(200, body, "text/plain")
        elif path == "/_requests":
            with STATE_LOCK:
                body = "".join(r + "\n" for r in REQUESTS).encode("utf-8")
            self.send_body(200, body, "text/plain")
        elif path == "/_final":
            self.send_body(200, b"end of redirect chain\n", "text/plain")
        elif path == "/_redirect_to":
            location = query.get("location", [""])[0]
            if location.startswith("/") and not location.startswith("//") or \
                    location.startswith("file:"):
                self.redirect(location)
            else:
                self.send_error_page(403)
        elif path.startswith("/redirect/"):
            parts = path[len("/redirect/"):].split("/", 1)
            try:
                n = int(parts[0])
            except ValueError:
                n = 0
            rest = "/" + parts[1] if len(parts) > 1 and parts[1] else "/_final"
            if n <= 0:
                self.send_error_page(404)
            elif n == 1:
                self.redirect(rest)
            else:
                self.redirect("/redirect/%d%s" % (n - 1, "" if rest == "/_final" else rest))
        elif path.startswith("/status/"):
            try:
                code = int(path[len("/status/"):])
            except ValueError:
                code = 404
            self.send_error_page(code if 400 <= code <= 599 else 404)
        elif path == "/stall":
            try:
                seconds = float(query.get("seconds", ["10"])[0])
            except ValueError:
                seconds = 10.0
            seconds = max(0.0, min(seconds, 30.0))
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(seconds)
            self.close_connection = True
        elif path == "/endless":
            seconds = query_number(query, "seconds", 60, 0, 120)
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            block = b"x" * 65536
            end = time.monotonic() + seconds
            try:
                while time.monotonic() < end:
                    self.wfile.write(block)
            except OSError:
                pass
        elif path == "/gzipbomb":
            mib = int(query_number(query, "mib", 80, 1, 512))
            self.send_body(200, gzip_bomb(mib), "application/octet-stream",
                           [("Content-Encoding", "gzip")])
        elif path == "/trickle":
            count = int(query_number(query, "bytes", 240, 1, 100000))
            interval = query_number(query, "interval", 0.5, 0.01, 10)
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(count))
            self.end_headers()
            self.close_connection = True
            try:
                for _ in range(count):
                    self.wfile.write(b"t")
                    self.wfile.flush()
                    time.sleep(interval)
            except OSError:
                pass
        elif path.startswith("/gzip/"):
            data, ctype = self.file_bytes(path[len("/gzip"):])
            if data is None:
                self.send_error_page(404)
            elif "gzip" in self.headers.get("Accept-Encoding", ""):
                self.send_body(200, gzip.compress(data), ctype, [("Content-Encoding", "gzip")])
            else:
                self.send_body(200, data, ctype)
        else:
            data, ctype = self.file_bytes(path)
            if data is None:
                self.send_error_page(404)
            else:
                self.send_body(200, data, ctype)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that hangs up early (a stopped download) is no error here.
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def main():
    global ROOT
    if len(sys.argv) < 2:
        sys.stderr.write("usage: test_http_server.py FOLDER [MAX_SECONDS]\n")
        return 2
    ROOT = os.path.realpath(sys.argv[1])
    max_seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 600.0

    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    stdin_closed = threading.Event()

    def watch_stdin():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        finally:
            stdin_closed.set()

    threading.Thread(target=watch_stdin, daemon=True).start()
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()

    stdin_closed.wait(max_seconds)
    server.shutdown()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
