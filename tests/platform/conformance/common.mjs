// What the conformance scripts share: a scratch folder, failure reporting, and the message a
// simulator answers an open with.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export function scratchFolder() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sky-peer-'));
    process.on('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
    return dir;
}

export function writeConfig(folder, port) {
    fs.writeFileSync(path.join(folder, 'SimConnect.cfg'),
                     `[SimConnect]\nProtocol=IPv4\nAddress=127.0.0.1\nPort=${port}\n`);
}

// Runs the named checks in order; the process fails on the first that throws.
export async function run(checks) {
    for (const [name, check] of checks) {
        try {
            await check();
            console.log(`ok: ${name}`);
        } catch (error) {
            console.error(`FAILED: ${name}\n${error.stack ?? error}`);
            process.exit(1);
        }
    }
}

// Splits a stream of packets that start with their own size.
export function packets(bytes) {
    const out = [];
    for (let at = 0; at + 4 <= bytes.length;) {
        const size = bytes.readUInt32LE(at);
        assert.ok(size >= 4 && at + size <= bytes.length, `bad packet size ${size} at ${at}`);
        out.push(bytes.subarray(at, at + size));
        at += size;
    }
    return out;
}

// SIMCONNECT_RECV_OPEN with an application version.
export function openMessage(major) {
    const m = Buffer.alloc(308);
    m.writeUInt32LE(308, 0);
    m.writeUInt32LE(5, 4);
    m.writeUInt32LE(2, 8);
    m.write('capture', 12, 'latin1');
    m.writeUInt32LE(major, 268);
    return m;
}

export function timeout(ms, what) {
    return new Promise((_, reject) => setTimeout(() => reject(new Error(`timed out: ${what}`)), ms).unref());
}
