// The screen the programs draw on: 80 columns by 25 rows, as on a console,
// and the one writer to the page's terminal (xterm.js), which knows when
// the terminal has shown all it was given.
export const columns = 80;
export const rows = 25;

export class Screen {
  #terminal;
  #writing = 0; // writes the terminal has not yet shown
  #idle = [];

  constructor(terminal) {
    this.#terminal = terminal;
  }

  get buffer() {
    return this.#terminal.buffer;
  }

  // The rows kept above the screen to scroll back to.
  get scrollback() {
    return this.#terminal.options.scrollback;
  }

  // Hands the bytes to the terminal; `done()` once it has shown them.
  write(bytes, done) {
    this.#writing += 1;
    this.#terminal.write(bytes, () => {
      this.#writing -= 1;
      done?.();
      if (this.#writing === 0) {
        const idle = this.#idle;
        this.#idle = [];
        for (const call of idle) call();
      }
    });
  }

  reset() {
    this.#terminal.reset();
  }

  // Settles once the terminal has shown everything it was given (at once
  // when it has).
  settled() {
    if (this.#writing === 0) return Promise.resolve();
    return new Promise((done) => this.#idle.push(done));
  }
}
