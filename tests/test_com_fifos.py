"""txt2com with a named FIFO as the text or as the new file: such a file is
not opened a second time, since that would lose what the first open holds,
and the run ends with the complete image instead of hanging."""
import os
import subprocess
import threading
import time

import pytest

from conftest import program
from formats import com_image

TEXT = b"Ala ma kota\nOla ma psa\r\n"


def start_txt2com(cwd, text_name, output_name):
    """txt2com without a terminal, the pause asked on standard input."""
    return subprocess.Popen([program("txt2com"), text_name, output_name], cwd=cwd,
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, start_new_session=True)


def in_background(work):
    result = {}
    thread = threading.Thread(target=lambda: result.setdefault("value", work()), daemon=True)
    thread.start()
    return thread, result


@pytest.mark.parametrize("pause", [0, 3])
@pytest.mark.parametrize("fifo_text,fifo_output", [(True, False), (False, True), (True, True)],
                         ids=["FIFO text", "FIFO output", "both FIFOs"])
def test_a_fifo_keeps_its_one_open(tmp_path, pause, fifo_text, fifo_output):
    text_name, output_name = "in.txt", "OUT.COM"
    if fifo_text:
        os.mkfifo(tmp_path / text_name)
        def write_text():
            with open(tmp_path / text_name, "wb") as fifo:
                fifo.write(TEXT)
        writer, _ = in_background(write_text)
    else:
        (tmp_path / text_name).write_bytes(TEXT)
    if fifo_output:
        os.mkfifo(tmp_path / output_name)
        def read_image():
            with open(tmp_path / output_name, "rb") as fifo:
                return fifo.read()
        reader, got = in_background(read_image)
    p = start_txt2com(tmp_path, text_name, output_name)
    try:
        if fifo_text:
            # The writer has gone before the pause is answered: a second open
            # of the FIFO would wait for good for another one.
            writer.join(timeout=10)
            assert not writer.is_alive()
        time.sleep(1)
        p.stdin.write(b"%d\n" % pause)
        p.stdin.close()
        assert p.wait(timeout=20) == 0, p.stderr.read()
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        # Whatever happened, no helper is left blocked on a FIFO.
        for name in (text_name, output_name):
            if (tmp_path / name).is_fifo():
                fd = os.open(tmp_path / name, os.O_RDWR | os.O_NONBLOCK)
                os.close(fd)
    if fifo_output:
        reader.join(timeout=10)
        assert got["value"] == com_image(TEXT, pause)
    else:
        assert (tmp_path / output_name).read_bytes() == com_image(TEXT, pause)
