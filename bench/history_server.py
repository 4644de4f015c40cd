#!/usr/bin/env python3
"""A loopback HTTPS stand-in for the benchmarks of history-show: the Cloud
Foundry application lookup and the scaling history of applications whose
names say how many records they have ("app1000" has 1,000 records).

    history_server.py CERT_PEM KEY_PEM

Prints "listening on https://127.0.0.1:<port>" once it accepts connections.
Bodies are made once per record count and kept, so every request of a
benchmark costs the server the same."""
import json
import re
import ssl
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

bodies = {}


def history_body(count):
    if count not in bodies:
        start = 1736942400000
        records = []
        for i in range(count):
            begin = start - (count - i) * 60000
            records.append({
                "startTime": begin, "endTime": begin + 30000,
                "status": "COMPLETED" if i % 7 else "FAILED",
                "errorCode": "" if i % 7 else "CF-AppMemoryQuotaExceeded",
                "instancesBefore": 1 + i % 5, "instancesAfter": 1 + (i + 1) % 5,
                "scheduleType": "", "timezone": "",
                "trigger": {"breachDuration": 120, "metrics": "Memory", "threshold": 80,
                            "thresholdType": "upper", "triggerType": "MetricRule"},
            })
        bodies[count] = json.dumps({"data": records, "timestamp": start}).encode()
    return bodies[count]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        lookup = re.match(r"/v2/spaces/[^/]+/apps\?q=name%3Aapp(\d+)$", self.path)
        history = re.match(r"/v1/autoscaler/apps/guid-(\d+)/scalinghistory", self.path)
        if lookup:
            count = lookup.group(1)
            self.reply(json.dumps({"total_results": 1, "resources": [
                {"metadata": {"guid": "guid-" + count}, "entity": {"name": "app" + count}}]}).encode())
        elif history:
            self.reply(history_body(int(history.group(1))))
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    for count in (1000, 10000):
        history_body(count)
    print("listening on https://127.0.0.1:%d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
