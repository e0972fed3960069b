"""An HTTP server on 127.0.0.1 for the updater's tests: answers each path as its route says.

usage: httptestserver.py ROUTES_FILE REQUEST_LOG

Prints the port it listens on, then serves until its standard input ends (the test process
closing the pipe or dying), so it never outlives the test. ROUTES_FILE is read for every request:
a JSON object from a path (with query; else without) to a route:
    status          the status code (200)
    headers         more header lines, e.g. {"Location": "/next"}
    body            the body as text, or
    bodyFile        a file whose bytes are the body
    declaredLength  the Content-Length to announce (the body's length)
    dropAfter       send this many body bytes, then close the connection
    stallAfter      send this many body bytes, then send nothing until the client gives up
A path without a route answers 404. Every request is appended to REQUEST_LOG as one JSON line
(method, path, body, headers).
"""
import json
import socket
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

routes_file, request_log = sys.argv[1], sys.argv[2]
stopping = threading.Event()
log_lock = threading.Lock()
# A stalled answer waits at most this long even if the client never gives up.
STALL_LIMIT_SECONDS = 60


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer()

    def do_POST(self):
        self.answer()

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        self.record(body)
        route = self.route()
        if route is None:
            self.send_error(404)
            return
        content = self.content(route)
        self.send_response(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(route.get("declaredLength", len(content))))
        self.send_header("Connection", "close")
        self.end_headers()
        if "dropAfter" in route:
            self.wfile.write(content[: route["dropAfter"]])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        elif "stallAfter" in route:
            self.wfile.write(content[: route["stallAfter"]])
            self.wfile.flush()
            self.wait_for_client_to_leave()
        else:
            self.wfile.write(content)
        self.close_connection = True

    def wait_for_client_to_leave(self):
        self.connection.settimeout(0.2)
        waited = 0.0
        while not stopping.is_set() and waited < STALL_LIMIT_SECONDS:
            try:
                if self.connection.recv(1) == b"":
                    return
            except socket.timeout:
                waited += 0.2
            except OSError:
                return

    def route(self):
        with open(routes_file, encoding="utf-8") as f:
            routes = json.load(f)
        return routes.get(self.path, routes.get(self.path.split("?", 1)[0]))

    @staticmethod
    def content(route):
        if "bodyFile" in route:
            with open(route["bodyFile"], "rb") as f:
                return f.read()
        return route.get("body", "").encode("utf-8")

    def record(self, body):
        entry = {
            "method": self.command,
            "path": self.path,
            "body": body.decode("latin-1"),
            "headers": {name.lower(): value for name, value in self.headers.items()},
        }
        with log_lock, open(request_log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def stop_when_stdin_ends(server):
    sys.stdin.buffer.read()
    stopping.set()
    server.shutdown()


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Thread(target=stop_when_stdin_ends, args=(server,), daemon=True).start()
print(server.server_address[1], flush=True)
server.serve_forever(poll_interval=0.05)
