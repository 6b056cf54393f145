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

// What the program writes goes to the page in as few pieces as keep the
// terminal busy: the first once it is large enough to be worth a paint,
// the rest whenever the program waits, or at most 16 MiB at a time (the
// terminal holds at most 50 MB unshown). While more than `high` bytes are
// not yet shown, the program waits.
const firstPiece = 512 << 10;
const pieceSize = 16 << 20;
const high = 64 << 20;
// A stepped run's calls go with the bytes, at most this many in a piece.
const callsInPiece = 1 << 16;

class Outbox {
  #bytes = new Uint8Array(1 << 16);
  #size = 0;
  #pieces = 0;
  #unshown = 0; // bytes posted, not yet shown
  #caughtUp = null;
  // The calls reported since the last piece: line, where their bytes
  // begin in the piece, their values.
  #lines = [];
  #at = [];
  #counts = [];
  #values = [];

  write(view) {
    if (this.#size + view.length > this.#bytes.length) {
      let length = this.#bytes.length * 2;
      while (length < this.#size + view.length) length *= 2;
      const larger = new Uint8Array(length);
      larger.set(this.#bytes.subarray(0, this.#size));
      this.#bytes = larger;
    }
    this.#bytes.set(view, this.#size);
    this.#size += view.length;
    if (this.#size >= (this.#pieces === 0 ? firstPiece : pieceSize)) this.flush();
    if (this.#unshown <= high) return undefined;
    return new Promise((resolve) => {
      this.#caughtUp = resolve;
    });
  }

  call(line, values) {
    this.#lines.push(line);
    this.#at.push(this.#size);
    this.#counts.push(values.length);
    for (const value of values) this.#values.push(value);
    if (this.#lines.length >= callsInPiece) this.flush();
  }

  // Posts what was gathered; `input`: the program now waits for keys.
  flush(input = false) {
    if (this.#size === 0 && this.#lines.length === 0 && !input) return;
    const bytes = this.#bytes.subarray(0, this.#size);
    const message = { type: 'output', bytes, input };
    if (this.#lines.length > 0) {
      message.calls = {
        lines: Int32Array.from(this.#lines),
        at: Int32Array.from(this.#at),
        counts: Int32Array.from(this.#counts),
        values: Int32Array.from(this.#values),
      };
      this.#lines = [];
      this.#at = [];
      this.#counts = [];
      this.#values = [];
    }
    postMessage(message, [bytes.buffer]);
    this.#pieces += 1;
    this.#unshown += this.#size;
    this.#bytes = new Uint8Array(1 << 16);
    this.#size = 0;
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
        report: (line, values) => outbox.call(line, values),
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
