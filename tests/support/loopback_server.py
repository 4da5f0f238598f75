#!/usr/bin/env python3
"""A scripted HTTP(S) server on 127.0.0.1 for the web tests.

    loopback_server.py --scenario S.json --port-file P [--tls-cert C --tls-key K] [--access-log L]

The scenario: {"routes": [{"path": "/x", "status": 200, "body": "..." | "file": "path",
"delay_ms": 0, "fail_first": 0, "fail_status": 500, "truncate_at": -1, "send_length": true,
"headers": {}, "redirect": "url"}]}. A route matches the request path without its query; the
first match wins; an unknown path answers 404. The port goes to P once the socket listens.
"""
import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time


def load_routes(path):
    with open(path, encoding="utf-8") as f:
        scenario = json.load(f)
    base = os.path.dirname(os.path.abspath(path))
    routes = []
    for r in scenario.get("routes", []):
        r = dict(r)
        r.setdefault("status", 200)
        r.setdefault("delay_ms", 0)
        r.setdefault("fail_first", 0)
        r.setdefault("fail_status", 500)
        r.setdefault("truncate_at", -1)
        r.setdefault("send_length", True)
        r.setdefault("headers", {})
        if "file" in r:
            file_path = r["file"] if os.path.isabs(r["file"]) else os.path.join(base, r["file"])
            with open(file_path, "rb") as f:
                r["_body"] = f.read()
        else:
            r["_body"] = r.get("body", "").encode("utf-8")
        r["_served"] = 0
        routes.append(r)
    return routes


def make_handler(routes, lock, access_log):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            pass

        def log_access(self, status):
            if not access_log:
                return
            with lock, open(access_log, "a", encoding="utf-8") as f:
                f.write("%s %s %d\n" % (self.command, self.path, status))

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            route = next((r for r in routes if r["path"] == path), None)
            if route is None:
                self.answer(404, b"not found", {}, True, -1)
                return
            with lock:
                route["_served"] += 1
                served = route["_served"]
            if route["delay_ms"] > 0:
                time.sleep(route["delay_ms"] / 1000.0)
            if served <= route["fail_first"]:
                self.answer(route["fail_status"], b"failing on purpose", {}, True, -1)
                return
            headers = dict(route["headers"])
            if "redirect" in route:
                headers["Location"] = route["redirect"]
            self.answer(route["status"], route["_body"], headers, route["send_length"], route["truncate_at"])

        def answer(self, status, body, headers, send_length, truncate_at):
            self.log_access(status)
            self.send_response(status)
            for name, value in headers.items():
                self.send_header(name, str(value))
            if send_length:
                self.send_header("Content-Length", str(len(body)))
            else:
                self.send_header("Connection", "close")
            self.end_headers()
            if status == 204 or status == 304:
                self.close_connection = not send_length
                return
            if truncate_at >= 0 and truncate_at < len(body):
                self.wfile.write(body[:truncate_at])
                self.wfile.flush()
                self.close_connection = True
                return
            self.wfile.write(body)
            if not send_length:
                self.close_connection = True

    return Handler


def exit_with_parent():
    # A test that crashes never stops its server: leave when the process that started us is gone.
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def main():
    exit_with_parent()
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--access-log")
    args = parser.parse_args()

    routes = load_routes(args.scenario)
    lock = threading.Lock()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(routes, lock, args.access_log))
    server.daemon_threads = True
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    # Written to a temporary name first, so a reader never sees half a number.
    tmp = args.port_file + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
