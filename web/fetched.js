// What the page fetches once and keeps: a fetch that failed is forgotten
// once it has been asked for, so that the next ask fetches again.
export class Fetched {
  #kept = new Map();

  // The promise `load()` gave for `key`, kept from the first ask.
  get(key, load) {
    let loaded = this.#kept.get(key);
    if (loaded === undefined) {
      loaded = load();
      this.#kept.set(key, loaded);
    }
    loaded.catch(() => {
      if (this.#kept.get(key) === loaded) this.#kept.delete(key);
    });
    return loaded;
  }

  // A promise started before the first ask (the page's first bytes start
  // some), kept for it.
  keep(key, loaded) {
    this.#kept.set(key, loaded);
  }
}
