#!/usr/bin/python3
"""A local stand-in for the company's site, for the tests: an HTTP server and an FTP server on
free ports of 127.0.0.1, serving ROOT/web and ROOT/ftp. It prints "HTTP <port>" and "FTP <port>",
appends one line to ROOT/ftp-connessioni.log per FTP connection, and ends when its standard input
closes. Two HTTP paths misbehave on purpose:
  /senza-lunghezza/NAME  the file's body without a Content-Length header
  /troncato/NAME         a Content-Length larger than the body, then the connection closes
"""
import http.server
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
web = os.path.join(root, "web")
ftp = os.path.join(root, "ftp")
log = os.path.join(root, "ftp-connessioni.log")
os.makedirs(web, exist_ok=True)
os.makedirs(ftp, exist_ok=True)


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=web, **kwargs)

    def log_message(self, *args):
        pass

    def _body(self, prefix):
        path = os.path.join(web, self.path[len(prefix):].lstrip("/"))
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        if self.path.startswith("/senza-lunghezza/"):
            body = self._body("/senza-lunghezza/")
            self.close_connection = True
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            return
        if self.path.startswith("/troncato/"):
            body = self._body("/troncato/")
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Length", str(len(body) + 100))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            return
        if self.path.startswith("/lento/"):
            # A site that answers steadily but slowly: two bytes a second.
            body = self._body("/lento/")
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                for i in range(0, len(body), 2):
                    self.wfile.write(body[i:i + 2])
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass
            return
        super().do_GET()


class Counting(FTPHandler):
    def on_connect(self):
        with open(log, "a") as f:
            f.write("connect\n")


httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, ftp, perm="elradfmw")
Counting.authorizer = authorizer
Counting.passive_ports = None
Counting.auth_failed_timeout = 0.1  # a refused login answers at once
ftpd = FTPServer(("127.0.0.1", 0), Counting)

threading.Thread(target=httpd.serve_forever, daemon=True).start()
threading.Thread(target=lambda: ftpd.serve_forever(timeout=0.2, blocking=True), daemon=True).start()
print("HTTP", httpd.server_address[1], flush=True)
print("FTP", ftpd.address[1], flush=True)
sys.stdin.read()
httpd.shutdown()
ftpd.close_all()
