# SPDX-License-Identifier: MIT
"""Threads: scanners of their own scan at once and agree with one thread;
one scanner shared by threads refuses the second caller with RuntimeError,
never crashes, and hands out each token once; the GIL is let go while a
long text is scanned."""
import threading

import formulalex
from conftest import corpus_texts

BUSY = "in use by another thread"


def test_threads_with_scanners_of_their_own():
    texts = [data for _, data, _ in corpus_texts(seed=5, count=24)] * 4
    expected = [list(formulalex.tokenize(data * 50)) for data in texts]
    results = [None] * len(texts)

    def work(i):
        with formulalex.Scanner() as scanner:
            results[i] = list(scanner.tokenize(texts[i] * 50))

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(texts))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == expected


def test_a_shared_scanner_refuses_the_second_caller_and_hands_out_each_token_once():
    # Long enough that every batch is scanned with the GIL let go.
    text = "MA5:=MA(CLOSE,5); {a comment} 'a string'\n" * 20_000
    expected = list(formulalex.tokenize(text))
    scanner = formulalex.Scanner().tokenize(text)
    taken = [[] for _ in range(4)]
    refused = [0] * 4

    def work(i):
        while True:
            try:
                taken[i].append(next(scanner))
            except RuntimeError as error:
                assert BUSY in str(error)
                refused[i] += 1
            except StopIteration:
                return

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert sorted((token for part in taken for token in part), key=lambda t: t.start) == expected


def test_the_gil_is_let_go_while_a_long_text_is_scanned():
    # One name of 64 MiB takes one batch: while the other thread scans it,
    # this one runs and finds the scanner busy.  (Until that thread begins,
    # the probe only gives the scanner the same text again.)
    data = b"A" * (64 << 20)
    scanner = formulalex.Scanner().tokenize(data)
    seen = []

    def scan():
        while not seen:
            try:
                seen.append(next(scanner))
            except RuntimeError:  # this thread's probe holds it
                pass

    thread = threading.Thread(target=scan)
    thread.start()
    errors = []
    while thread.is_alive():
        try:
            scanner.tokenize(data)
        except RuntimeError as error:
            errors.append(str(error))
            break
    thread.join()
    assert errors and BUSY in errors[0]
    assert (seen[0].name, seen[0].end) == ("TOKEN_NAME", 64 << 20)
