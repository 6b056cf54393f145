// What a program writes in the page's worker (web/worker.js), and a stepped
// run's calls among it, on the way to the page in pieces.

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

export class Outbox {
  #post;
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

  // `post(message, transfer)` takes each piece: output { bytes, calls,
  // input }.
  constructor(post) {
    this.#post = post;
  }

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
    this.#post(message, [bytes.buffer]);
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
