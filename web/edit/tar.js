// The plain tar archives the page's compiler takes its files from: read in
// the compile worker and in node, written by the site's build. Only what
// these archives hold: files and directories, names of at most 100 bytes.

const block = 512;
const decoder = new TextDecoder();
const encoder = new TextEncoder();

const field = (bytes, at, size) => {
  const end = bytes.subarray(at, at + size).indexOf(0);
  return decoder.decode(bytes.subarray(at, end === -1 ? at + size : at + end));
};

// Each entry of the archive: its name, whether it is a directory, its
// bytes (a view of `bytes`), and its whole record (header and blocks).
export function readTar(bytes) {
  const entries = [];
  for (let at = 0; at + block <= bytes.length;) {
    const name = field(bytes, at, 100);
    if (name === '') break;
    const size = parseInt(field(bytes, at + 124, 12).trim() || '0', 8);
    const type = String.fromCharCode(bytes[at + 156]);
    const end = at + block + Math.ceil(size / block) * block;
    if (end > bytes.length) throw new Error(`the archive ends inside ${name}`);
    entries.push({
      name: name.replace(/^\.\//, '').replace(/\/$/, ''),
      directory: type === '5',
      data: bytes.subarray(at + block, at + block + size),
      record: bytes.subarray(at, end),
    });
    at = end;
  }
  return entries;
}

// The entries as a tree of folders (objects) and files (Uint8Array), as
// the compiler takes its files.
export function treeOf(entries) {
  const root = {};
  for (const { name, directory, data } of entries) {
    const parts = name.split('/');
    let folder = root;
    for (const part of parts.slice(0, -1)) folder = folder[part] ??= {};
    const last = parts[parts.length - 1];
    if (directory) folder[last] ??= {};
    else folder[last] = data;
  }
  return root;
}

// A header record for a file of `size` bytes (`directory`: a folder).
function header(name, size, directory) {
  if (encoder.encode(name).length > 100)
    throw new Error(`${name}: a name too long for the archive`);
  const bytes = new Uint8Array(block);
  const put = (at, text) => bytes.set(encoder.encode(text), at);
  const octal = (value, width) => value.toString(8).padStart(width - 1, '0');
  put(0, name);
  put(100, octal(directory ? 0o755 : 0o644, 8));
  put(108, octal(0, 8));
  put(116, octal(0, 8));
  put(124, octal(size, 12));
  put(136, octal(0, 12));
  put(148, '        ');
  bytes[156] = (directory ? '5' : '0').charCodeAt(0);
  put(257, 'ustar\x0000');
  const sum = bytes.reduce((total, byte) => total + byte, 0);
  put(148, `${octal(sum, 7)}\0`);
  return bytes;
}

// An archive of `records`, each either a record read (readTar's) or a new
// file { name, data } or folder { name, directory: true }.
export function writeTar(records) {
  const parts = records.map((entry) => {
    if (entry.record) return entry.record;
    const data = entry.data ?? new Uint8Array();
    const padded = new Uint8Array(block + Math.ceil(data.length / block) * block);
    padded.set(header(entry.name, data.length, entry.directory ?? false));
    padded.set(data, block);
    return padded;
  });
  parts.push(new Uint8Array(2 * block));
  const out = new Uint8Array(parts.reduce((total, part) => total + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
