// The page's programs run here, one at a time, each in a worker of its own
// thread (web/run.js starts them): the program, its WASI calls and its
// waits (the read, the key wait, a stepped run's hold) live here; the keys,
// a step's release, Stop and the output pass as messages.
//
// Page to worker: start { module, args, typed, step: { target, kept } or
// null }, keys { text }, stop, shown { bytes }, run to { call }, go on.
// Worker to page: output { bytes, calls, input }, key mode { raw },
// row count { rows }, exit { status }, failed { message }; exit or failed
// is the last of a run.
import { runProgram } from './driver.js';
import { Keyboard } from './keyboard.js';
import { StepGate } from './step_gate.js';
// The driver's own imports, named here too so that the worker asks for
// every module at once rather than one level after another.
import './page_imports.js';
import './wasi.js';

// What the program writes goes to the page in as few pieces as keep the
// terminal busy without it painting between them: a write while the page
// has shown everything at once, then what follows once it reaches
// `firstPiece` (the terminal parses it while the program writes on), then
// the rest whenever the program waits, at most 16 MiB at a time (the
// terminal holds at most 50 MB unshown). While more than `high` bytes are
// not yet shown, the program waits.
const firstPiece = 512 << 10;
const pieceSize = 16 << 20;
const high = 64 << 20;
// A stepped run's calls go with the bytes, at most this many in a piece.
const callsInPiece = 1 << 16;
// What was written is gathered in blocks of this size.
const blockSize = 1 << 20;

class Outbox {
  // What was written since the last piece, in blocks filled in turn.
  #blocks = [];
  #block = null;
  #used = 0; // of the last block
  #size = 0;
  #gathering = true; // the first piece since the page was last idle is gathered
  #unshown = 0; // bytes posted, not yet shown
  #caughtUp = null;
  // The calls reported since the last piece: line, where their bytes
  // begin in the piece, their values.
  #lines = [];
  #at = [];
  #counts = [];
  #values = [];

  write(view) {
    let from = 0;
    while (from < view.length) {
      if (this.#block === null || this.#used === this.#block.length) {
        this.#block = new Uint8Array(blockSize);
        this.#blocks.push(this.#block);
        this.#used = 0;
      }
      const part = Math.min(view.length - from, this.#block.length - this.#used);
      this.#block.set(view.subarray(from, from + part), this.#used);
      this.#used += part;
      from += part;
    }
    this.#size += view.length;
    if (this.#lines.length >= callsInPiece) this.flush();
    // The page has shown all it was given: this goes at once (a program
    // may never call again, busy in a loop). Else the page is busy, and
    // what comes is gathered until the piece is large enough.
    if (this.#unshown === 0 || this.#size >= (this.#gathering ? firstPiece : pieceSize)) {
      this.#gathering = this.#unshown === 0;
      this.flush();
    }
    if (this.#unshown <= high) return undefined;
    return new Promise((resolve) => {
      this.#caughtUp = resolve;
    });
  }

  // The bytes written since the last piece, in one array.
  #taken() {
    const blocks = this.#blocks;
    let bytes;
    if (blocks.length === 1) {
      bytes = blocks[0].subarray(0, this.#size);
    } else {
      bytes = new Uint8Array(this.#size);
      let at = 0;
      for (const block of blocks) {
        const part = Math.min(block.length, this.#size - at);
        bytes.set(part === block.length ? block : block.subarray(0, part), at);
        at += part;
      }
    }
    this.#blocks = [];
    this.#block = null;
    this.#size = 0;
    return bytes;
  }

  // `at`: where the call's bytes begin, from the next block written.
  call(line, values, at) {
    this.#lines.push(line);
    this.#at.push(this.#size + at);
    this.#counts.push(values.length);
    for (const value of values) this.#values.push(value);
  }

  // Posts what was gathered; `input`: the program now waits for keys. A
  // call whose bytes begin past those written (the program holds them yet)
  // waits for the next piece.
  flush(input = false) {
    const size = this.#size;
    let ready = this.#lines.length;
    while (ready > 0 && this.#at[ready - 1] > size) ready -= 1;
    if (size === 0 && ready === 0 && !input) return;
    const bytes = this.#taken();
    const message = { type: 'output', bytes, input };
    if (ready > 0) {
      let valueCount = 0;
      for (let i = 0; i < ready; i++) valueCount += this.#counts[i];
      message.calls = {
        lines: Int32Array.from(this.#lines.splice(0, ready)),
        at: Int32Array.from(this.#at.splice(0, ready)),
        counts: Int32Array.from(this.#counts.splice(0, ready)),
        values: Int32Array.from(this.#values.splice(0, valueCount)),
      };
    }
    for (let i = 0; i < this.#at.length; i++) this.#at[i] -= size;
    postMessage(message, [bytes.buffer]);
    this.#unshown += size;
  }

  shown(bytes) {
    this.#unshown -= bytes;
    if (this.#caughtUp && this.#unshown <= high / 2) {
      this.#caughtUp();
      this.#caughtUp = null;
    }
  }
}

let run = null;

async function start({ module, args, typed, step }) {
  const outbox = new Outbox();
  const keyboard = new Keyboard();
  keyboard.push(typed);
  const stopper = new AbortController();
  const gate = step
    ? new StepGate({
        ...step,
        report: (line, values, at) => outbox.call(line, values, at),
        flush: (input) => outbox.flush(input),
      })
    : undefined;
  run = { outbox, keyboard, stopper, gate };
  try {
    const status = await runProgram({
      module,
      args,
      keyboard,
      signal: stopper.signal,
      write: (bytes) => outbox.write(bytes),
      onSuspend: () => outbox.flush(),
      onKeyWait: (raw) => postMessage({ type: 'key mode', raw }),
      onRowCount: (rows) => postMessage({ type: 'row count', rows }),
      gate,
    });
    outbox.flush();
    postMessage({ type: 'exit', status });
  } catch (error) {
    outbox.flush();
    postMessage({ type: 'failed', message: error.message });
  } finally {
    run = null;
  }
}

onmessage = ({ data }) => {
  if (data.type === 'start') start(data);
  else if (data.type === 'keys') run?.keyboard.push(data.text);
  else if (data.type === 'stop') run?.stopper.abort();
  else if (data.type === 'shown') run?.outbox.shown(data.bytes);
  else if (data.type === 'run to') run?.gate?.runTo(data.call);
  else if (data.type === 'go on') run?.gate?.goOn();
};
