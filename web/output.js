// What a program writes, on its way to the terminal. A program writes a
// line at a time, as on a terminal, and runs until it waits for a key; the
// terminal takes far longer over thousands of small writes than over the
// same bytes in a few large ones (it paints between them), so the writes
// are gathered into pieces of up to 16 MiB, handed over once the program
// yields. The terminal refuses to hold more than 50 MB it has not shown
// yet, so at most two pieces are in its hands at a time and the rest wait
// here; while more than `high` bytes wait, write() returns a promise that
// settles once they are down again, for a runtime that can stop the
// program meanwhile.
const pieceSize = 16 << 20;
const high = 64 << 20;

export class Output {
  #terminal;
  #gathered = [];
  #size = 0;
  #due = false;
  #pieces = [];
  #waiting = 0; // bytes written and not yet shown
  #inTerminal = 0; // pieces in the terminal's hands
  #calls = []; // those waiting for fewer bytes: { ready, done }
  #open = true;

  constructor(terminal) {
    this.#terminal = terminal;
  }

  // Takes a copy of what the program wrote; a promise while the terminal
  // is far behind.
  write(bytes) {
    if (!this.#open) return undefined;
    this.#gathered.push(bytes);
    this.#size += bytes.length;
    this.#waiting += bytes.length;
    if (this.#size >= pieceSize) {
      this.#gather();
    } else if (!this.#due) {
      this.#due = true;
      queueMicrotask(() => this.#gather());
    }
    if (this.#waiting <= high) return undefined;
    return new Promise((done) =>
      this.#calls.push({ ready: () => this.#waiting <= high / 2, done }),
    );
  }

  // Settles once the terminal has shown everything written so far.
  drained() {
    this.#gather();
    return new Promise((done) => {
      this.#calls.push({ ready: () => this.#waiting === 0, done });
      this.#pump();
    });
  }

  // Another run took the place of this one: nothing more goes to the
  // terminal, and those waiting wait for nothing more.
  close() {
    this.#open = false;
    this.#gathered = [];
    this.#pieces = [];
    this.#pump();
  }

  #gather() {
    this.#due = false;
    if (this.#size === 0) return;
    const piece = new Uint8Array(this.#size);
    let at = 0;
    for (const chunk of this.#gathered) {
      piece.set(chunk, at);
      at += chunk.length;
    }
    this.#gathered = [];
    this.#size = 0;
    this.#pieces.push(piece);
    this.#pump();
  }

  // Hands pieces to the terminal, two at most in its hands; calls those
  // waiting once the bytes are low enough.
  #pump() {
    while (this.#open && this.#inTerminal < 2 && this.#pieces.length > 0) {
      const piece = this.#pieces.shift();
      this.#inTerminal += 1;
      this.#terminal.write(piece, () => {
        this.#inTerminal -= 1;
        this.#waiting -= piece.length;
        this.#pump();
      });
    }
    const calls = this.#calls;
    this.#calls = [];
    for (const call of calls) {
      if (this.#open && !call.ready()) this.#calls.push(call);
      else call.done();
    }
  }
}
