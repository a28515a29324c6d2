"""ser2net, the device server of a Linux host, started for a test: serial devices
(pseudo-terminals played by machine.py) behind a raw `tcp` accepter and a
`telnet(rfc2217)` accepter on free loopback ports, from a generated YAML file. Each
accepter has a device of its own: ser2net refuses a connection while the device is
still held by the one before."""
import os
import socket
import subprocess
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


class Ser2net:
    def __init__(self, devices, directory, line="9600n81"):
        """devices: {"tcp": path, "rfc2217": path}."""
        self.log = open(os.path.join(directory, "ser2net.log"), "ab")
        # A free port may be taken by a test running beside this one before ser2net
        # binds it: then again on other ports.
        for _ in range(5):
            if self._start(devices, directory, line):
                return
        raise AssertionError("ser2net did not start: see ser2net.log")

    def _start(self, devices, directory, line):
        self.tcp_port, self.rfc2217_port = free_port(), free_port()
        self.config = os.path.join(directory, "ser2net.yaml")
        with open(self.config, "w") as f:
            for name, accepter, port in (("tcp", "tcp", self.tcp_port),
                                         ("rfc2217", "telnet(rfc2217),tcp", self.rfc2217_port)):
                f.write(f"connection: &{name}\n"
                        f"  accepter: {accepter},127.0.0.1,{port}\n"
                        f"  connector: serialdev,{devices[name]},{line},local\n"
                        f"  options:\n"
                        f"    kickolduser: true\n")
        # -n: in the foreground; -u: no UUCP lock files.
        self.proc = subprocess.Popen(["ser2net", "-n", "-u", "-c", self.config,
                                      "-P", os.path.join(directory, "ser2net.pid")],
                                     stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        # ser2net stays up when it can't bind a port; it never listens then.
        end = time.monotonic() + 10
        while not (listening(self.tcp_port) and listening(self.rfc2217_port)):
            if self.proc.poll() is not None or time.monotonic() > end:
                self.stop_process()
                return False
            time.sleep(0.02)
        return True

    def holds(self, path):
        """Whether ser2net has the device open (it opens it for a connection)."""
        fds = f"/proc/{self.proc.pid}/fd"
        for fd in os.listdir(fds):
            try:
                if os.readlink(os.path.join(fds, fd)) == path:
                    return True
            except OSError:
                pass
        return False

    def wait_holds(self, path, held=True, limit=30.0):
        """Until ser2net holds the device (a connection came) or has let it go; what
        the machine sends before the device is opened is lost."""
        end = time.monotonic() + limit
        while self.holds(path) != held:
            if self.proc.poll() is not None or time.monotonic() > end:
                raise AssertionError(f"ser2net {'never opened' if held else 'kept'} {path}")
            time.sleep(0.02)

    def aux(self, kind):
        port = self.tcp_port if kind == "tcp" else self.rfc2217_port
        return f"{kind}:127.0.0.1:{port}"

    def kill(self):
        self.proc.kill()
        self.proc.wait()

    def stop_process(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.kill()

    def stop(self):
        self.stop_process()
        self.log.close()
