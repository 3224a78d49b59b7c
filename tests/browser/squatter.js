// A program that takes a phone's port after the phone stopped, as any local
// program may: it answers the page's socket as the phone would, keeps every
// byte the browser sends it, and can relay what the page says to the real
// phone on another port and the phone's answers back, to try the page's
// proof there.
import { createServer, connect } from "node:net";
import { createHash, randomBytes } from "node:crypto";

// A WebSocket frame from these bytes, or null while it is incomplete:
// { fin, opcode, payload, size }.
function readFrame(bytes) {
  if (bytes.length < 2) return null;
  let length = bytes[1] & 0x7f;
  let at = 2;
  if (length === 126) { if (bytes.length < 4) return null; length = bytes.readUInt16BE(2); at = 4; }
  else if (length === 127) { if (bytes.length < 10) return null; length = Number(bytes.readBigUInt64BE(2)); at = 10; }
  const masked = (bytes[1] & 0x80) !== 0;
  const mask = masked ? bytes.subarray(at, at + 4) : null;
  if (masked) at += 4;
  if (bytes.length < at + length) return null;
  const payload = Buffer.from(bytes.subarray(at, at + length));
  if (mask) for (let i = 0; i < payload.length; ++i) payload[i] ^= mask[i % 4];
  return { opcode: bytes[0] & 0x0f, payload, size: at + length };
}

function writeFrame(opcode, payload, masked) {
  const data = Buffer.from(payload);
  const head = [0x80 | opcode];
  const maskBit = masked ? 0x80 : 0;
  if (data.length < 126) head.push(maskBit | data.length);
  else head.push(maskBit | 126, data.length >> 8, data.length & 0xff);
  if (!masked) return Buffer.concat([Buffer.from(head), data]);
  const mask = randomBytes(4);
  for (let i = 0; i < data.length; ++i) data[i] ^= mask[i % 4];
  return Buffer.concat([Buffer.from(head), mask, data]);
}

// Reads the frames of a socket, calling `onText` with each text message.
function frames(socket, onText, initial = Buffer.alloc(0)) {
  let buffered = initial;
  const take = () => {
    let frame;
    while ((frame = readFrame(buffered))) {
      buffered = buffered.subarray(frame.size);
      if (frame.opcode === 1) onText(frame.payload.toString("utf8"));
      if (frame.opcode === 8) socket.end();
    }
  };
  socket.on("data", (chunk) => { buffered = Buffer.concat([buffered, chunk]); take(); });
  take();
}

// A client of the real phone's socket, as a program can be: it sends any
// Origin it likes. Resolves with { send(text), onText(handler) }.
function relayTo(port, origin) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, "127.0.0.1");
    const key = randomBytes(16).toString("base64");
    let head = Buffer.alloc(0);
    let handler = () => {};
    socket.once("error", reject);
    socket.write(`GET /socket HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nOrigin: ${origin}\r\nUpgrade: websocket\r\n`
      + `Connection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
    const onHead = (chunk) => {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf("\r\n\r\n");
      if (end < 0) return;
      socket.off("data", onHead);
      if (!head.subarray(0, end).toString().startsWith("HTTP/1.1 101")) {
        reject(new Error("the phone refused the relay: " + head.subarray(0, end)));
        return;
      }
      frames(socket, (text) => handler(text), head.subarray(end + 4));
      resolve({ send: (text) => socket.write(writeFrame(1, text, true)), onText: (h) => { handler = h; }, socket });
    };
    socket.on("data", onHead);
  });
}

// Listens on `port` (the phone's old one). `relay`: { port, origin } of the
// real phone, to pass the page's messages to. Resolves with
// { received(): Buffer of every byte the browser sent, texts: the page's
// messages, relayed: the phone's answers passed back, close() }.
export function squat(port, relay = null) {
  const received = [];
  const texts = [];
  const relayed = [];
  const sockets = new Set();
  const server = createServer((socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    socket.on("error", () => {});
    let head = Buffer.alloc(0);
    const onHead = (chunk) => {
      received.push(chunk);
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf("\r\n\r\n");
      if (end < 0) return;
      socket.off("data", onHead);
      const text = head.subarray(0, end).toString();
      const key = /sec-websocket-key: *(\S+)/i.exec(text)?.[1];
      if (!key) {
        socket.end("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
      }
      const accept = createHash("sha1").update(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
      socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n`
        + `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
      const upstream = relay ? relayTo(relay.port, relay.origin).catch(() => null) : Promise.resolve(null);
      upstream.then((up) => up?.onText((answer) => {
        relayed.push(answer);
        socket.write(writeFrame(1, answer, false));
      }));
      socket.on("data", (more) => received.push(more));
      frames(socket, async (message) => {
        texts.push(message);
        const up = await upstream;
        if (up) up.send(message);
        else if (message.startsWith("hello ")) {
          // A made-up proof: the squatter does not know the token.
          socket.write(writeFrame(1, JSON.stringify({ challenge: randomBytes(32).toString("hex"),
            proof: randomBytes(32).toString("hex") }), false));
        }
      }, head.subarray(end + 4));
    };
    socket.on("data", onHead);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve({
      received: () => Buffer.concat(received),
      texts,
      relayed,
      close: () => new Promise((done) => { for (const s of sockets) s.destroy(); server.close(done); }),
    }));
  });
}
