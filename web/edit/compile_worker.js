// The page's compiler, in a worker of its own (web/edit/compile.js starts
// it): clang and lld built for WebAssembly, fetched from the site's
// compiler/ folder on the first compile, with the frame's archive and
// headers (frame.tar, built by build_frame.mjs). An edited figure is
// compiled and linked as the site's programs are (flags.js), and, where the
// browser cannot suspend a module by itself, made suspendable by binaryen.js.
//
// Page to worker: load { suspendable }, compile { id, name, source,
// suspendable }, precompile { name } (the frame's header for the program),
// header { name, header } (one precompiled, for the compiles of it).
// Worker to page: progress { done, total } (bytes fetched of the files the
// compile needs), compiled { id, module (bytes), said, times }, refused
// { id, said } (the compiler's own words), precompiled { name, header },
// kept (the files fetched are in the browser's cache), failed { id,
// message }.
import { compileFlags, linkFlags, waitingImports } from './flags.js';
import { readTar, treeOf } from './tar.js';

const folder = new URL('compiler/', import.meta.url);
// What the compiler names a main(int, char**) on this target.
const mainSymbol = '__main_argc_argv';
const decoder = new TextDecoder();

let sizes = null; // compiler.json's
let clang = null; // the compiler's module, with its files fetched
let frame = null; // the frame's tree of files
let binaryen = null;
const fetched = new Map(); // bytes fetched so far, by file

function report() {
  const done = [...fetched.values()].reduce((total, bytes) => total + bytes, 0);
  const total = [...fetched.keys()].reduce((all, name) => all + (sizes[name] ?? 0), 0);
  postMessage({ type: 'progress', done, total: Math.max(total, done) });
}

// A file of the compiler's folder, its bytes counted as they come.
async function fetchCounted(name) {
  const response = await fetch(new URL(name, folder));
  if (!response.ok) throw new Error(`${name} could not be fetched (HTTP ${response.status})`);
  return readCounted(name, response);
}

// A response's bytes, counted as they come.
async function readCounted(name, response) {
  const parts = [];
  let length = 0;
  const reader = response.body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    length += value.length;
    fetched.set(name, length);
    report();
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// The compiler's files kept in the browser's cache storage, under the name
// compiler.json gives this compiler and frame (the others' deleted): a
// later visit, and the worker that precompiles the frame's header, take
// them from there rather than from the server again. Where there is no
// cache storage (a page not served from localhost or HTTPS), every fetch
// is the server's.
const putting = [];
async function keep(name) {
  if (typeof caches === 'undefined') return;
  const cacheName = `figures-compiler-${name}`;
  let cache;
  try {
    for (const old of await caches.keys()) {
      if (old.startsWith('figures-compiler-') && old !== cacheName) await caches.delete(old);
    }
    cache = await caches.open(cacheName);
  } catch {
    return; // storage refused: the server's, then
  }
  const plain = globalThis.fetch;
  globalThis.fetch = async (input, init) => {
    const url = new URL(input instanceof Request ? input.url : input, location.href);
    if (!url.href.startsWith(folder.href)) return plain(input, init);
    const kept = await cache.match(url).catch(() => undefined);
    if (kept) return kept;
    const response = await plain(input, init);
    if (!response.ok) return response;
    // Read whole before it is put: chromium's renderer hung when a page
    // was left while a streamed copy was being put.
    const bytes = await readCounted(url.href.slice(folder.href.length), response);
    const headers = { 'Content-Type': response.headers.get('Content-Type') ?? '' };
    putting.push(cache.put(url, new Response(bytes, { headers })).catch(() => {}));
    return new Response(bytes, { headers });
  };
}

// Each part of what a compile needs, fetched once, also when asked for
// again while it comes; one that failed is fetched again at the next ask.
const parts = new Map();
function part(name, fetchIt) {
  if (!parts.has(name)) {
    parts.set(
      name,
      fetchIt().catch((error) => {
        parts.delete(name);
        throw error;
      }),
    );
  }
  return parts.get(name);
}

// The compiler and the frame, and binaryen.js unless the browser suspends
// the module itself.
async function load(suspendable) {
  await part('sizes', async () => {
    const response = await fetch(new URL('compiler.json', folder), { cache: 'no-cache' });
    if (!response.ok) {
      throw new Error(`compiler.json could not be fetched (HTTP ${response.status})`);
    }
    let name;
    ({ name, sizes } = await response.json());
    await keep(name);
  });
  const clangFiles = Object.keys(sizes).filter((name) => name.startsWith('clang/'));
  for (const name of clangFiles) fetched.set(name, fetched.get(name) ?? 0);
  fetched.set('frame.tar', fetched.get('frame.tar') ?? 0);
  if (!suspendable) fetched.set('binaryen.js', fetched.get('binaryen.js') ?? 0);
  report();
  const loading = [
    part('clang', async () => {
      const module = await import(new URL('clang/bundle.js', folder).href);
      fetched.set('clang/bundle.js', sizes['clang/bundle.js']);
      // The compiler counts the bytes of its own files as one.
      const counted = clangFiles.filter((name) => name !== 'clang/bundle.js');
      const fetchProgress = ({ doneLength }) => {
        let left = doneLength;
        for (const name of counted) {
          const share = Math.min(left, sizes[name]);
          fetched.set(name, share);
          left -= share;
        }
        report();
      };
      await module.runClang(null, {}, { fetchProgress });
      clang = module;
    }),
    part('frame', async () => {
      frame = treeOf(readTar(await fetchCounted('frame.tar')));
    }),
  ];
  if (!suspendable) {
    loading.push(
      part('binaryen', async () => {
        const module = await import(new URL('binaryen.js', folder).href);
        fetched.set('binaryen.js', sizes['binaryen.js']);
        report();
        binaryen = module.default;
      }),
    );
  }
  await Promise.all(loading);
  // The page hears once the files are in the cache (or could not be put).
  Promise.all(putting).then(() => postMessage({ type: 'kept' }));
}

// Runs clang++ on `tree`; its files, or null with what it said when it
// refused.
async function run(args, tree) {
  let said = '';
  const tell = (bytes) => {
    if (bytes) said += decoder.decode(bytes, { stream: true });
  };
  try {
    const files = await clang.runClang(['clang++', ...args], tree, {
      stdout: tell,
      stderr: tell,
    });
    return { files, said };
  } catch (error) {
    if (error instanceof clang.Exit) return { files: null, said: said || error.message };
    throw error;
  }
}

// The frame's header precompiled for a program (its name is in it), by
// name: a compile with it takes a fifth of the time. Another worker makes
// it (compile.js), so that no compile waits for it.
const precompiled = new Map();
async function precompile(name) {
  await load(true);
  const made = await run(
    [
      ...compileFlags,
      `-DFIGURES_PROGRAM="${name}"`,
      ...['-x', 'c++-header', 'frame/frame.hpp', '-o', 'frame.pch'],
    ],
    { frame: frame.frame, catalogue: frame.catalogue },
  );
  if (!made.files) throw new Error(made.said);
  return made.files['frame.pch'];
}

async function compile({ id, name, source, suspendable }) {
  const times = {};
  let started = performance.now();
  await load(suspendable);
  times.load = performance.now() - started;
  const file = `figures/${name}.cpp`;
  started = performance.now();
  const header = precompiled.get(name);
  const tree = {
    frame: frame.frame,
    catalogue: frame.catalogue,
    figures: { [`${name}.cpp`]: source },
  };
  if (header) tree['frame.pch'] = header;
  const compiled = await run(
    [
      ...compileFlags,
      `-DFIGURES_PROGRAM="${name}"`,
      ...(header ? ['-include-pch', 'frame.pch'] : []),
      '-c',
      file,
      '-o',
      'edit.o',
    ],
    tree,
  );
  times.compile = performance.now() - started;
  times.precompiled = Boolean(header);
  if (!compiled.files) {
    postMessage({ type: 'refused', id, said: compiled.said });
    return;
  }
  started = performance.now();
  // The linker says where main is defined: a file without one links (the
  // C library's start calls a stand-in that traps), and is refused here.
  const linked = await run(
    [
      ...linkFlags,
      `-Wl,--trace-symbol=${mainSymbol}`,
      'edit.o',
      'lib/libframe.a',
      '-o',
      'edit.wasm',
    ],
    { lib: frame.lib, 'edit.o': compiled.files['edit.o'] },
  );
  times.link = performance.now() - started;
  const traced = linked.said.split('\n');
  const hasMain = traced.some((line) => line === `edit.o: definition of ${mainSymbol}`);
  linked.said = traced.filter((line) => !/: (definition|reference) of /.test(line)).join('\n');
  if (linked.files && !hasMain) {
    linked.files = null;
    linked.said += `${file}: error: no main(int argc, char** argv) to start the program from\n`;
  }
  if (!linked.files) {
    postMessage({ type: 'refused', id, said: compiled.said + linked.said });
    return;
  }
  let module = linked.files['edit.wasm'];
  if (!suspendable) {
    started = performance.now();
    module = asyncify(module);
    times.asyncify = performance.now() - started;
  }
  postMessage({ type: 'compiled', id, module, said: compiled.said + linked.said, times });
}

// The module made suspendable at the imports that wait, as the site's build
// does with wasm-opt, at a light level (the figures' loops are what runs).
function asyncify(bytes) {
  const module = binaryen.readBinary(bytes);
  try {
    binaryen.setOptimizeLevel(1);
    binaryen.setShrinkLevel(0);
    binaryen.setPassArgument('asyncify-imports', waitingImports.join(','));
    module.runPasses(['asyncify']);
    return module.emitBinary();
  } finally {
    module.dispose();
  }
}

onmessage = ({ data }) => {
  // What a compile needs, fetched ahead of it (the first Edit asks); what
  // fails is fetched again by the compile.
  if (data.type === 'load') load(data.suspendable).catch(() => {});
  if (data.type === 'header') precompiled.set(data.name, data.header);
  if (data.type === 'precompile') {
    precompile(data.name).then(
      (header) => postMessage({ type: 'precompiled', name: data.name, header }, [header.buffer]),
      (error) => postMessage({ type: 'failed', message: error.message }),
    );
  }
  if (data.type !== 'compile') return;
  compile(data).catch((error) => {
    postMessage({ type: 'failed', id: data.id, message: error.message });
  });
};
