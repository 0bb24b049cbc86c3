#!/usr/bin/env python3
"""An exporter that answers badly on purpose, on 127.0.0.1 only.

Usage: cannedexporter.py PORTFILE. Listens on a free loopback port, writes it to
PORTFILE, and serves by path: /metrics a small valid page, /malformed a page with
a broken line, /huge five megabytes, /slow nothing for a minute, /truncated half
the promised body, /error a 500.
"""
import socketserver
import sys
import time

GOOD = (b"# HELP node_memory_MemFree_bytes free\n# TYPE node_memory_MemFree_bytes gauge\n"
        b"node_memory_MemTotal_bytes 1.6e+10\nnode_memory_MemFree_bytes 4.2e+09\n"
        b"node_memory_MemAvailable_bytes 8e+09\nnode_memory_Committed_AS_bytes 3e+09\n")


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        request = self.rfile.readline().decode("latin-1").split()
        while self.rfile.readline() not in (b"\r\n", b"\n", b""):
            pass
        path = request[1] if len(request) > 1 else "/"
        if path == "/slow":
            time.sleep(60)
            return
        status, body, length = "200 OK", GOOD, None
        if path == "/malformed":
            body = GOOD + b"node_broken{mode=\"idle 3\n"
        elif path == "/huge":
            body = GOOD + b"# " + b"x" * (5 << 20) + b"\n"
        elif path == "/truncated":
            length = len(GOOD) * 2
        elif path == "/error":
            status, body = "500 Internal Server Error", b"no\n"
        head = "HTTP/1.1 %s\r\nContent-Type: text/plain\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % (
            status, length or len(body))
        try:
            self.wfile.write(head.encode() + body)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


with Server(("127.0.0.1", 0), Handler) as server:
    with open(sys.argv[1] + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    server.serve_forever()
