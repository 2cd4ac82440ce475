// Byte for byte: for each call of calls.json, the packet our client sends (simconnect-calls)
// equals the packet node-simconnect sends for the same call and arguments, apart from the
// packet counter (bytes 12 to 15).  Both are captured by a plain socket.
//   node same_packets.mjs SIMCONNECT_CALLS CALLS.json
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { open, Protocol, RawBuffer } from 'node-simconnect';
import { openMessage, packets, run, scratchFolder, timeout, writeConfig } from './common.mjs';

const [program, callsFile] = process.argv.slice(2);
const calls = JSON.parse(fs.readFileSync(callsFile, 'utf8'));

// The same calls through node-simconnect's API.
const through = {
    SubscribeToSystemEvent: (h, a) => h.subscribeToSystemEvent(a[0], a[1]),
    AddToDataDefinition: (h, a) => h.addToDataDefinition(a[0], a[1], a[2], a[3], a[4], a[5]),
    SetNotificationGroupPriority: (h, a) => h.setNotificationGroupPriority(a[0], a[1]),
    RequestDataOnSimObject: (h, a) => h.requestDataOnSimObject(...a),
    MapClientDataNameToID: (h, a) => h.mapClientDataNameToID(a[0], a[1]),
    AddToClientDataDefinition: (h, a) => h.addToClientDataDefinition(...a),
    CreateClientData: (h, a) => h.createClientData(a[0], a[1], (a[2] & 1) !== 0),
    RequestClientData: (h, a) => h.requestClientData(...a),
    MapClientEventToSimEvent: (h, a) => h.mapClientEventToSimEvent(a[0], a[1]),
    AddClientEventToNotificationGroup: (h, a) =>
        h.addClientEventToNotificationGroup(a[0], a[1], a[2] !== 0),
    TransmitClientEvent: (h, a) => h.transmitClientEvent(...a),
    SetDataOnSimObject: (h, a) => {
        const buffer = new RawBuffer(4);
        buffer.writeFloat32(a[5]);
        return h.setDataOnSimObject(a[0], a[1], { tagged: a[2] === 2, arrayCount: a[3], buffer });
    },
};

// A plain socket that answers the open and keeps every byte of each connection; `done(bytes)`
// tells when a connection has sent all it will.
function captureServer() {
    const waiting = [];
    const server = net.createServer(socket => {
        const chunks = [];
        let answered = false;
        const entry = waiting.shift();
        socket.on('data', chunk => {
            chunks.push(chunk);
            if (!answered) {
                answered = true;
                socket.write(openMessage(12));
            }
            const bytes = Buffer.concat(chunks);
            if (entry && entry.complete(bytes)) entry.resolve(bytes);
        });
        socket.on('close', () => entry && entry.resolve(Buffer.concat(chunks)));
        socket.on('error', () => {});
    });
    return {
        server,
        next(complete) {
            return new Promise(resolve => waiting.push({ complete, resolve }));
        },
    };
}

const capture = captureServer();
await new Promise(resolve => capture.server.listen(0, '127.0.0.1', resolve));
const port = capture.server.address().port;
let ours, theirs;

await run([
    ['our client sends its calls (simconnect-calls)', async () => {
        const folder = scratchFolder();
        writeConfig(folder, port);
        const received = capture.next(() => false);
        await Promise.race([new Promise((resolve, reject) =>
            execFile(program, [callsFile], { cwd: folder }, (error, stdout, stderr) =>
                error ? reject(new Error(`${error.message}\n${stderr}`)) : resolve())),
            timeout(30000, 'simconnect-calls')]);
        ours = packets(await Promise.race([received, timeout(10000, 'our packets')]));
    }],
    ['node-simconnect sends the same calls', async () => {
        const received = capture.next(bytes => {
            try { return packets(bytes).length >= calls.length; } catch { return false; }
        });
        const { handle } = await Promise.race([
            open(calls[0].args[0], Protocol.KittyHawk, { host: '127.0.0.1', port }),
            timeout(10000, 'node-simconnect open')]);
        for (const { call, args } of calls.slice(1)) {
            assert.ok(through[call], `no node-simconnect form for ${call}`);
            through[call](handle, args);
        }
        theirs = packets(await Promise.race([received, timeout(10000, 'their packets')]));
        handle.close();
    }],
    ['every packet is the same but for its counter', () => {
        assert.equal(ours.length, calls.length, 'our packet count');
        assert.equal(theirs.length, calls.length, 'their packet count');
        calls.forEach(({ call }, i) => {
            const a = Buffer.from(ours[i]);
            const b = Buffer.from(theirs[i]);
            a.fill(0, 12, 16);
            b.fill(0, 12, 16);
            assert.ok(a.equals(b), `${call} differs:\n ours   ${a.toString('hex')}\n theirs ${b.toString('hex')}`);
        });
    }],
]);
capture.server.close();
process.exit(0);
