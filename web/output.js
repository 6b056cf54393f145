// What a run's program writes, on its way to the screen: the worker posts
// it in a few large pieces (web/outbox.js says when); the terminal refuses
// to hold more than 50 MB it has not shown yet, so at most two pieces are
// in its hands at a time and the rest wait here. `shown(bytes)` is told as
// each piece is shown, so that the program waits while too much is not.
export class Output {
  #screen;
  #shown;
  #pieces = [];
  #inScreen = 0; // pieces in the terminal's hands
  #unshown = 0; // bytes given and not yet shown
  #drains = [];
  #open = true;

  constructor(screen, shown) {
    this.#screen = screen;
    this.#shown = shown;
  }

  write(bytes) {
    if (!this.#open || bytes.length === 0) return;
    this.#pieces.push(bytes);
    this.#unshown += bytes.length;
    this.#pump();
  }

  // Settles once the terminal has shown everything written so far.
  drained() {
    return new Promise((done) => {
      this.#drains.push(done);
      this.#pump();
    });
  }

  // Another run took the place of this one: nothing more goes to the
  // terminal, and those waiting wait for nothing more.
  close() {
    this.#open = false;
    this.#pieces = [];
    this.#pump();
  }

  #pump() {
    while (this.#open && this.#inScreen < 2 && this.#pieces.length > 0) {
      const piece = this.#pieces.shift();
      this.#inScreen += 1;
      this.#screen.write(piece, () => {
        this.#inScreen -= 1;
        this.#unshown -= piece.length;
        this.#shown?.(piece.length);
        this.#pump();
      });
    }
    if (!this.#open || this.#unshown === 0) {
      const drains = this.#drains;
      this.#drains = [];
      for (const done of drains) done();
    }
  }
}
