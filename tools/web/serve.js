#!/usr/bin/env node
// A static file server for the web bundle, on 127.0.0.1 only.
//   node tools/web/serve.js DIR [--port N] [--mount /PREFIX=DIR]...
// Port 0 (the default) takes a free one. Prints "http://127.0.0.1:PORT/"
// once listening. No extra headers are needed: the bundle uses no
// threads, so it plays from any static host; files go out uncached so a
// reload always gets the latest build.
//
// Every response carries exactly the bytes its Content-Length says (or its
// connection is closed), whatever happens to the file meanwhile.
// Every request gets a status and the server keeps serving: the path is
// decoded and checked before any file call; only regular files inside the
// served folders go out (a symbolic link is followed and refused when it
// leaves them); a file-system error is a 404 (or 500 when it is not about
// the file), and a read that fails mid-way ends only that response.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wav': 'audio/wav',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};
// Longer request targets are refused before they are parsed.
const MAX_URL = 4096;
// What a file-system error means for the request: the file is not there
// (or may not be shown), anything else is the server's own trouble.
const NOT_FOUND = new Set(['ENOENT', 'ENOTDIR', 'EACCES', 'EPERM', 'ELOOP', 'ENAMETOOLONG',
  'EISDIR', 'ENXIO', 'EINVAL']);

const USAGE = 'usage: serve.js DIR [--port N] [--mount /PREFIX=DIR]...';
const HELP = `${USAGE}
Serves DIR (and each DIR under its /PREFIX) on http://127.0.0.1:PORT/ until
SIGINT, SIGTERM or SIGHUP, then exits with 128 + the signal's number.

  --port N             the port, 0 to 65535 (default 0: a free one)
  --mount /PREFIX=DIR  serve DIR under /PREFIX/ as well
  --help               show this and exit
`;

function usageError(why) {
  process.stderr.write(`serve.js: ${why} (see serve.js --help)\n`);
  process.exit(2);
}

// Text for a one-line message: control characters and backslashes escaped.
function shown(text) {
  return JSON.stringify(String(text)).slice(1, -1);
}

const args = process.argv.slice(2);
let port = null;
const mounts = [];  // [prefix, dir], longest prefix first
for (let i = 0; i < args.length; ++i) {
  const arg = args[i];
  if (arg === '--help') {
    process.stdout.write(HELP);
    process.exit(0);
  }
  if (arg === '--port' || arg === '--mount') {
    if (i + 1 >= args.length) usageError(`${arg} needs a value`);
    const value = args[++i];
    if (arg === '--port') {
      if (port !== null) usageError('--port given twice');
      if (!/^[0-9]{1,5}$/.test(value) || Number(value) > 65535)
        usageError(`--port takes a whole number from 0 to 65535, not '${shown(value)}'`);
      port = Number(value);
    } else {
      const eq = value.indexOf('=');
      const prefix = eq > 0 ? value.slice(0, eq) : '';
      const dir = eq > 0 ? value.slice(eq + 1) : '';
      if (!prefix.startsWith('/') || !dir) usageError(`--mount takes /PREFIX=DIR, not '${shown(value)}'`);
      mounts.push([prefix.replace(/\/?$/, '/'), dir]);
    }
  } else if (arg.startsWith('-')) {
    usageError(`unknown option ${shown(arg)}`);
  } else if (mounts.some((m) => m[0] === '/')) {
    usageError(`unexpected argument ${shown(arg)} (one folder is served at /)`);
  } else {
    mounts.push(['/', arg]);
  }
}
if (!mounts.some((m) => m[0] === '/')) usageError('no folder to serve');
for (const m of mounts) {
  if (mounts.filter((o) => o[0] === m[0]).length > 1) usageError(`${shown(m[0])} mounted twice`);
  try {
    m[1] = fs.realpathSync(m[1]);
    if (!fs.statSync(m[1]).isDirectory()) throw Object.assign(new Error(), { code: 'ENOTDIR' });
  } catch (e) {
    usageError(`cannot serve ${shown(m[1])}: ${e.code || e.message}`);
  }
}
mounts.sort((a, b) => b[0].length - a[0].length);

function inside(file, dir) {
  return file === dir || file.startsWith(dir.endsWith(path.sep) ? dir : dir + path.sep);
}

// The file a decoded path names, or null when it names none: every segment
// a plain name (no "..", no NUL, no backslash), under the longest prefix.
function resolve(urlPath) {
  if (!urlPath.startsWith('/') || /[\0\\]/.test(urlPath)) return null;
  const segments = urlPath.split('/').slice(1);
  if (segments.some((s) => s === '..' || s === '.')) return null;
  for (const [prefix, dir] of mounts) {
    if (!urlPath.startsWith(prefix)) continue;
    const rest = urlPath.slice(prefix.length);
    const file = path.join(dir, rest, rest === '' || rest.endsWith('/') ? 'index.html' : '');
    return inside(file, dir) ? file : null;
  }
  return null;
}

function reply(res, status, headers = {}) {
  if (res.headersSent) {
    res.destroy();
    return;
  }
  res.writeHead(status, { 'Content-Type': 'text/plain', ...headers });
  res.end(`${http.STATUS_CODES[status] || status}\n`);
}

async function serve(req, res) {
  if (req.url.length > MAX_URL) return reply(res, 414);
  if (req.method !== 'GET' && req.method !== 'HEAD') return reply(res, 405, { Allow: 'GET, HEAD' });
  let urlPath;
  try {
    urlPath = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    return reply(res, 400);
  }
  const file = resolve(urlPath);
  if (!file) return reply(res, 404);
  let handle;
  try {
    // The real file must lie in a served folder; opened without waiting
    // (a FIFO would hold the open for ever) and checked through its handle,
    // so that what is sent is what was checked.
    const real = await fs.promises.realpath(file);
    if (!mounts.some(([, dir]) => inside(real, dir))) return reply(res, 404);
    handle = await fs.promises.open(real, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    const stat = await handle.stat();
    if (!stat.isFile()) {
      await handle.close();
      return reply(res, 404);
    }
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(real)] || 'application/octet-stream',
      'Content-Length': stat.size,
      'Cache-Control': 'no-store',
    });
    if (req.method === 'HEAD') {
      await handle.close();
      res.end();
      return undefined;
    }
    // Exactly the bytes announced: the read stops at the size the handle
    // gave, whatever the file grows to meanwhile; a file that shrinks sends
    // fewer, and then the connection is closed instead of ended, so that a
    // keep-alive client never reads a next response into this one's body.
    // The client may have gone while the file was being opened: the
    // response's close has then already happened, so the read is ended
    // through the stream as well, and the handle is closed whichever way
    // the copy ends.
    const open = handle;
    handle = null;
    const size = stat.size;
    if (size === 0) {
      await open.close();
      res.end();
      return undefined;
    }
    const stream = open.createReadStream({ start: 0, end: size - 1, autoClose: true });
    let sent = 0;
    stream.on('data', (chunk) => { sent += chunk.length; });
    stream.on('close', () => { open.close().catch(() => {}); });
    stream.on('error', () => res.destroy());
    stream.on('end', () => {
      if (sent === size) res.end();
      else res.destroy();
    });
    res.on('close', () => stream.destroy());
    if (res.destroyed) stream.destroy();
    else stream.pipe(res, { end: false });
  } catch (e) {
    if (handle) handle.close().catch(() => {});
    return reply(res, NOT_FOUND.has(e && e.code) ? 404 : 500);
  }
  return undefined;
}

const server = http.createServer((req, res) => {
  serve(req, res).catch(() => reply(res, 500));
});
// A request the parser cannot read gets its 400 (or 431 for headers too
// long) and only that connection is closed.
server.on('clientError', (error, socket) => {
  if (!socket.writable) return socket.destroy();
  const status = error && error.code === 'HPE_HEADER_OVERFLOW' ? 431 : 400;
  socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nConnection: close\r\n\r\n`);
  return undefined;
});
server.on('error', (error) => {
  process.stderr.write(`serve.js: cannot listen on 127.0.0.1:${port || 0}: ${error.code || error.message}\n`);
  process.exit(1);
});

server.listen(port || 0, '127.0.0.1', () => {
  process.stdout.write(`http://127.0.0.1:${server.address().port}/\n`);
});
// A stop signal ends the server with 128 + its number, as every program
// of the tree ends on one.
for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]]) {
  process.on(signal, () => {
    server.close(() => process.exit(128 + number));
    server.closeAllConnections();
  });
}
