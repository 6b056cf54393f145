// The site's build of what the page's compiler needs besides itself, with
// that compiler, in node (web/CMakeLists.txt runs it):
//   frame.tar           the frame's archive (lib/libframe.a) and the headers
//                       a figure includes (frame/..., catalogue/...)
//   llvm-resources.tar  the compiler's C and C++ libraries and headers cut
//                       down to those the frame and the figures use (the
//                       compiler's dependency output says which), under
//                       the name the compiler fetches them by
//   compiler.json       the files the page fetches on the first Edit, with
//                       their sizes, for its progress bar, and a name for
//                       this compiler and frame
//
//   node build_frame.mjs OUT_DIR COMPILER_DIR --root DIR --catalogue DIR
//       --frame DIR --sources FILE... --definitions DEF... --figures FILE... [--binaryen FILE]
import { createHash } from 'node:crypto';
import { mkdir, readFile, readdir, stat, writeFile } from 'node:fs/promises';
import { basename, join, relative, resolve } from 'node:path';
import { compileFlags, linkFlags } from './flags.js';
import { readTar, writeTar } from './tar.js';

const [out, compilerDir, ...rest] = process.argv.slice(2);
const options = {};
let group = null;
for (const arg of rest) {
  if (arg.startsWith('--')) options[(group = arg.slice(2))] = [];
  else if (group) options[group].push(arg);
}
const one = (name) => {
  if (options[name]?.length !== 1) throw new Error(`--${name} takes one folder`);
  return resolve(options[name][0]);
};
const root = one('root');
const catalogue = one('catalogue');
// The frame's sources, relative to its folder where not absolute.
const sources = (options.sources ?? []).map((source) => resolve(one('frame'), source));
const definitions = (options.definitions ?? []).filter((d) => d !== '');
const figures = options.figures ?? [];
if (!out || !compilerDir || sources.length === 0 || figures.length === 0) {
  console.error(
    'usage: node build_frame.mjs OUT_DIR COMPILER_DIR --root DIR --catalogue DIR ' +
      '--frame DIR --sources FILE... --definitions DEF... --figures FILE...',
  );
  process.exit(2);
}

const { runClang, runLLVM } = await import(resolve(compilerDir, 'bundle.js'));

// Every file of a folder, as the compiler's tree of files.
async function treeOfFolder(folder) {
  const tree = {};
  for (const entry of await readdir(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) tree[entry.name] = await treeOfFolder(path);
    else if (entry.isFile()) tree[entry.name] = new Uint8Array(await readFile(path));
  }
  return tree;
}

// The compiler's view: the frame at /frame, the catalogue's rows at
// /catalogue, the figures at /figures (flags.js).
const files = {
  frame: await treeOfFolder(join(root, 'frame')),
  catalogue: await treeOfFolder(catalogue),
  figures: {},
};
for (const figure of figures) {
  files.figures[basename(figure)] = new Uint8Array(await readFile(figure));
}
// A source of the project's, as the compiler sees it.
const seen = (file) => {
  const path = resolve(file);
  if (path.startsWith(`${catalogue}/`)) return `/catalogue/${relative(catalogue, path)}`;
  if (path.startsWith(`${root}/`)) return `/${relative(root, path)}`;
  throw new Error(`${file} is neither the project's nor the catalogue's`);
};

const decoder = new TextDecoder();
// Runs the compiler; its output files, or throws with what it said.
async function clang(args, tree) {
  let said = '';
  const tell = (bytes) => {
    if (bytes) said += decoder.decode(bytes, { stream: true });
  };
  try {
    return await runClang(['clang++', ...args], tree, {
      stdout: tell,
      stderr: tell,
      fetchProgress: () => {},
    });
  } catch (error) {
    throw new Error(`clang++ ${args.join(' ')}: ${said || error.message}`, { cause: error });
  } finally {
    if (said) process.stderr.write(said);
  }
}

// The files under /usr a dependency file names.
const used = new Set();
const depends = (text) => {
  for (const name of text.replace(/\\\n/g, ' ').split(/\s+/)) {
    if (name.startsWith('/usr/')) used.add(name.slice('/usr/'.length));
  }
};

// The frame's archive: each source compiled as the site's own build does.
const started = performance.now();
const objects = {};
const compiled = sources.map(seen);
for (const [index, source] of compiled.entries()) {
  const object = `frame${index}.o`;
  const made = await clang(
    [
      ...compileFlags,
      ...definitions.map((d) => `-D${d}`),
      '-c',
      source,
      '-o',
      object,
      '-MD',
      '-MF',
      'deps.d',
    ],
    files,
  );
  objects[object] = made[object];
  depends(made['deps.d']);
}
const archived = await runLLVM(['ar', 'rcs', 'libframe.a', ...Object.keys(objects)], objects);
const archive = archived['libframe.a'];
console.log(
  `frame: ${compiled.length} sources, archive ${archive.length} bytes, ${Math.round(performance.now() - started)} ms`,
);

// The headers the figures include (one run over all of them, the
// preprocessor's only), and a few more of the C and C++ libraries an edit
// may reach for.
const every = [
  '#include <cmath>',
  '#include <cstring>',
  '#include <array>',
  ...figures.map((figure) => `#include "/figures/${basename(figure)}"`),
].join('\n');
const headers = await clang(
  [...compileFlags, '-DFIGURES_PROGRAM="all"', '-M', '-MF', 'deps.d', 'every.cpp'],
  { ...files, 'every.cpp': every },
);
const projectHeaders = new Set();
for (const name of headers['deps.d'].replace(/\\\n/g, ' ').split(/\s+/)) {
  if (name.startsWith('/usr/')) used.add(name.slice('/usr/'.length));
  else if (/^\/(frame|catalogue)\//.test(name)) projectHeaders.add(name.slice(1));
}

// The libraries a link takes, as the compiler's driver names them.
let line = '';
try {
  await runClang(
    ['clang++', ...linkFlags, '-###', 'figure.o', '-o', 'figure.wasm'],
    { 'figure.o': new Uint8Array() },
    {
      stdout: (b) => b && (line += decoder.decode(b)),
      stderr: (b) => b && (line += decoder.decode(b)),
      fetchProgress: () => {},
    },
  );
} catch {
  // -### ends with a status of its own on some versions.
}
const link = line.split('\n').find((l) => l.includes('wasm-ld'));
if (!link) throw new Error(`no link in the driver's plan:\n${line}`);
const words = [...link.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
const searched = words.filter((w) => w.startsWith('-L/usr/')).map((w) => w.slice('-L/usr/'.length));
for (const word of words) {
  if (word.startsWith('/usr/')) used.add(word.slice('/usr/'.length));
  else if (word.startsWith('-l')) {
    for (const folder of searched) used.add(`${folder}/lib${word.slice(2)}.a`);
  }
}

// The compiler's own libraries and headers, only those used, and the
// folders they are in.
const full = readTar(new Uint8Array(await readFile(join(compilerDir, 'llvm-resources.tar'))));
const names = new Set(full.map((entry) => entry.name));
const kept = new Set();
for (const name of used) {
  if (!names.has(name)) continue; // a -L folder's library that is not there
  const parts = name.split('/');
  for (let i = 1; i <= parts.length; i++) kept.add(parts.slice(0, i).join('/'));
}
const trimmed = writeTar(full.filter((entry) => kept.has(entry.name)));

// The frame's archive and headers.
const frameRecords = [{ name: 'lib/libframe.a', data: archive }];
for (const name of [...projectHeaders].sort()) {
  const [top, ...path] = name.split('/');
  let node = files[top];
  for (const part of path) node = node?.[part];
  if (!(node instanceof Uint8Array)) throw new Error(`${name} is not in the project`);
  frameRecords.push({ name, data: node });
}
const frame = writeTar(frameRecords);

await mkdir(out, { recursive: true });
await writeFile(join(out, 'llvm-resources.tar'), trimmed);
await writeFile(join(out, 'frame.tar'), frame);
// What the compile worker fetches: the compiler's files as the package has
// them, the two archives as made here.
const sizes = {};
for (const name of (await readdir(compilerDir)).filter((n) => n.endsWith('.wasm'))) {
  sizes[`clang/${name}`] = (await stat(join(compilerDir, name))).size;
}
sizes['clang/bundle.js'] = (await stat(join(compilerDir, 'bundle.js'))).size;
sizes['clang/llvm-resources.tar'] = trimmed.length;
sizes['frame.tar'] = frame.length;
if (options.binaryen) sizes['binaryen.js'] = (await stat(one('binaryen'))).size;
// What the page keeps them under in the browser's cache storage: a new
// compiler, or a new frame, is another name.
const { version } = JSON.parse(await readFile(join(compilerDir, '..', 'package.json'), 'utf8'));
const digest = createHash('sha256').update(version).update(frame).update(trimmed);
const name = `${version}-${digest.digest('hex').slice(0, 16)}`;
await writeFile(join(out, 'compiler.json'), `${JSON.stringify({ name, sizes }, null, 2)}\n`);
console.log(
  `sysroot: ${kept.size} of ${full.length} entries, ${trimmed.length} bytes; ` +
    `frame.tar: ${frameRecords.length} files, ${frame.length} bytes`,
);
