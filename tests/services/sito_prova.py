#!/usr/bin/python3
"""A local stand-in for the company's site, for the tests, on free ports of 127.0.0.1: the web
site ROOT/web over HTTPS and over plain HTTP, and the FTP home ROOT/ftp on a plain FTP server and
on one that offers AUTH TLS. The TLS servers show a self-signed certificate for 127.0.0.1, written
to ROOT/certificato.pem for the tests to trust. It prints "HTTPS <port>", "HTTP <port>",
"FTP <port>" and "FTPTLS <port>", appends one line to ROOT/ftp-connessioni.log per FTP connection,
one to ROOT/ftp-accessi.log per USER or PASS ("USER tls" when the control connection was secured,
"USER clear" when not), one to ROOT/http-richieste.log per web request ("https /path"), and ends
when its standard input closes. Some HTTP paths misbehave on purpose:
  /senza-lunghezza/NAME  the file's body without a Content-Length header
  /troncato/NAME         a Content-Length larger than the body, then the connection closes
"""
import datetime
import http.server
import ipaddress
import os
import ssl
import sys
import threading
import time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
web = os.path.join(root, "web")
ftp = os.path.join(root, "ftp")
log = os.path.join(root, "ftp-connessioni.log")
accessi = os.path.join(root, "ftp-accessi.log")
richieste = os.path.join(root, "http-richieste.log")
certificato = os.path.join(root, "certificato.pem")
os.makedirs(web, exist_ok=True)
os.makedirs(ftp, exist_ok=True)


def certificato_di_prova():
    """A self-signed certificate for 127.0.0.1, with its key, in one PEM file."""
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=30))
            .add_extension(x509.SubjectAlternativeName(
                [x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    with open(certificato, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
        f.write(key.private_bytes(serialization.Encoding.PEM,
                                  serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))


certificato_di_prova()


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
        with open(richieste, "a") as f:
            f.write("%s %s\n" % (self.server.schema, self.path))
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

    def process_command(self, cmd, *args, **kwargs):
        if cmd in ("USER", "PASS"):
            secured = getattr(self, "_ssl_established", False)
            with open(accessi, "a") as f:
                f.write("%s %s\n" % (cmd, "tls" if secured else "clear"))
        super().process_command(cmd, *args, **kwargs)


class DatiTls(TLS_DTPHandler):
    # A client that opens its TLS handshake on the data connection before its RETR or STOR would
    # otherwise be dropped as a connection that has nothing to say yet.
    def readable(self):
        return self._ssl_accepting or super().readable()


class CountingTls(Counting, TLS_FTPHandler):
    """Offers AUTH TLS without requiring it, as many servers do."""
    certfile = certificato
    dtp_handler = DatiTls

    @classmethod
    def get_ssl_context(cls):
        if cls.ssl_context is None:
            super().get_ssl_context()
            # Clients resume the control connection's session on the data connections.
            cls.ssl_context.set_session_id(b"sito-prova")
        return cls.ssl_context
    tls_control_required = False
    tls_data_required = False


class Web(http.server.ThreadingHTTPServer):
    def __init__(self, schema):
        super().__init__(("127.0.0.1", 0), Handler)
        self.schema = schema


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, ftp, perm="elradfmw")
for handler in (Counting, CountingTls):
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.auth_failed_timeout = 0.1  # a refused login answers at once
ftpd = FTPServer(("127.0.0.1", 0), Counting)
ftpsd = FTPServer(("127.0.0.1", 0), CountingTls)
httpd = Web("http")
httpsd = Web("https")
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificato)
# The handshake runs in the request's own thread, not in the loop that accepts.
httpsd.socket = context.wrap_socket(httpsd.socket, server_side=True,
                                    do_handshake_on_connect=False)

for server in (httpd, httpsd):
    threading.Thread(target=server.serve_forever, daemon=True).start()
# Both FTP servers share pyftpdlib's one I/O loop: serving one serves both.
threading.Thread(target=lambda: ftpd.serve_forever(timeout=0.2, blocking=True), daemon=True).start()
print("HTTPS", httpsd.server_address[1], flush=True)
print("HTTP", httpd.server_address[1], flush=True)
print("FTP", ftpd.address[1], flush=True)
print("FTPTLS", ftpsd.address[1], flush=True)
sys.stdin.read()
httpd.shutdown()
httpsd.shutdown()
ftpd.close_all()
ftpsd.close_all()
