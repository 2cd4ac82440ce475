// node-simconnect, an independent client of the simulator's network protocol, as a client of
// our stand-in: it opens with the 2020 and the 2024 protocol versions, reads tagged simulator
// data and the add-on's client-data writes, and its event and variable write reach the record.
//   node standin_client.mjs SIM_STANDIN
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import {
    ClientDataPeriod, ClientDataRequestFlag, DataRequestFlag, Protocol, RawBuffer,
    SimConnectConnection, SimConnectDataType, SimConnectPeriod,
} from 'node-simconnect';
import { run, scratchFolder, timeout } from './common.mjs';

const [standinProgram] = process.argv.slice(2);
const folder = scratchFolder();

function scenario(edition) {
    return {
        edition, frame_hz: 60, atc_model: 'A20N', title: 'Airbus A320 Neo',
        variables: { 'AUTOPILOT AIRSPEED HOLD VAR:1': 250, 'AUTOPILOT ALTITUDE LOCK VAR:3': 5000 },
        addon: { installed: true, areas: { Velmora_FENIX_ALT_RETURN: 1500 } },
    };
}

// The stand-in as its own program on a free port; its port and its record file.
async function startStandin(edition) {
    const name = edition.replace(' ', '-');
    const file = path.join(folder, `${name}.json`);
    const record = path.join(folder, `${name}.record`);
    fs.writeFileSync(file, JSON.stringify(scenario(edition)));
    const child = spawn(standinProgram, ['--port', '0', '--record', record, file],
                        { stdio: ['pipe', 'pipe', 'inherit'] });
    process.on('exit', () => child.kill('SIGKILL'));
    const lines = readline.createInterface({ input: child.stdout });
    const ready = await Promise.race([
        new Promise(resolve => lines.once('line', resolve)), timeout(20000, 'stand-in ready')]);
    const match = /^ready (\d+)$/.exec(ready);
    assert.ok(match, `stand-in said ${ready}`);
    return { port: Number(match[1]), record };
}

// Opens with `protocol`: the open message, or the connection's end without one.
function connect(port, protocol) {
    const handle = new SimConnectConnection('Conformance', protocol);
    return new Promise(resolve => {
        handle.on('open', recvOpen => resolve({ handle, recvOpen }));
        handle.on('close', () => resolve({ handle, recvOpen: null }));
        handle.on('error', () => resolve({ handle, recvOpen: null }));
        handle.connect({ host: '127.0.0.1', port });
    });
}

async function opened(port, protocol) {
    const { handle, recvOpen } = await Promise.race([connect(port, protocol), timeout(10000, 'open')]);
    assert.ok(recvOpen, `protocol ${protocol} was not served`);
    return { handle, recvOpen };
}

function nextMessage(handle, kind, accept = () => true) {
    return Promise.race([
        new Promise(resolve => {
            const listener = m => {
                if (!accept(m)) return;
                handle.off(kind, listener);
                resolve(m);
            };
            handle.on(kind, listener);
        }),
        timeout(10000, kind)]);
}

async function recordHolds(record, line) {
    const deadline = Date.now() + 10000;
    while (Date.now() < deadline) {
        if (fs.existsSync(record) && fs.readFileSync(record, 'utf8').split('\n')
            .some(l => l.split('\t').slice(1).join('\t').startsWith(line))) return;
        await new Promise(resolve => setTimeout(resolve, 20));
    }
    assert.fail(`the record has no line starting ${JSON.stringify(line)}`);
}

const sim2020 = await startStandin('MSFS 2020');
const sim2024 = await startStandin('MSFS 2024');

await run([
    ['the 2020 protocol version opens on both editions and reads each edition\'s version', async () => {
        for (const [sim, major] of [[sim2020, 11], [sim2024, 12]]) {
            const { handle, recvOpen } = await opened(sim.port, Protocol.KittyHawk);
            assert.equal(recvOpen.applicationVersionMajor, major);
            handle.close();
        }
    }],
    ['the 2024 protocol version opens on the 2024 edition only', async () => {
        const { handle, recvOpen } = await opened(sim2024.port, Protocol.SunRise);
        assert.equal(recvOpen.applicationVersionMajor, 12);
        handle.close();
        const refused = await Promise.race([connect(sim2020.port, Protocol.SunRise), timeout(10000, 'refusal')]);
        assert.equal(refused.recvOpen, null);
        refused.handle.close();
        await recordHolds(sim2020.record, 'refused\topen\t6\tprotocol version');
    }],
    ['a tagged data request delivers the scenario\'s values', async () => {
        const { handle } = await opened(sim2024.port, Protocol.KittyHawk);
        handle.addToDataDefinition(5, 'AUTOPILOT AIRSPEED HOLD VAR:1', 'knot', SimConnectDataType.FLOAT32, 0, 7);
        handle.addToDataDefinition(5, 'ATC MODEL', null, SimConnectDataType.STRING256, 0, 8);
        handle.requestDataOnSimObject(42, 5, 0, SimConnectPeriod.SIM_FRAME, DataRequestFlag.DATA_REQUEST_FLAG_TAGGED);
        const m = await nextMessage(handle, 'simObjectData', d => d.requestID === 42);
        assert.equal(m.defineCount, 2);
        const items = {};
        for (let i = 0; i < m.defineCount; ++i) {
            const id = m.data.readInt32();
            items[id] = id === 8 ? m.data.readString256() : m.data.readFloat32();
        }
        assert.deepEqual(items, { 7: 250, 8: 'A20N' });
        handle.close();
    }],
    ['client-data areas requested on set deliver the add-on\'s writes', async () => {
        const { handle } = await opened(sim2020.port, Protocol.KittyHawk);
        handle.mapClientDataNameToID('Velmora_FENIX_ALT_RETURN', 51);
        handle.addToClientDataDefinition(50, 0xffffffff, 8, 0, 0xffffffff);
        handle.createClientData(51, 8, false);
        handle.requestClientData(51, 151, 50, ClientDataPeriod.ON_SET, ClientDataRequestFlag.CLIENT_DATA_REQUEST_FLAG_DEFAULT);
        // The add-on writes the area when asked for it by its read request (the area's slot).
        handle.mapClientEventToSimEvent(349, 'Velmora-lvar_access.FENIX_ALT_RETURN');
        const arrived = nextMessage(handle, 'clientData', d => d.requestID === 151);
        handle.transmitClientEvent(0, 349, 77, 1, 16);
        const m = await arrived;
        assert.equal(m.data.readFloat64(), 1500);
        handle.close();
    }],
    ['a transmitted client event and a variable write reach the record', async () => {
        const { handle } = await opened(sim2024.port, Protocol.KittyHawk);
        handle.mapClientEventToSimEvent(203, 'AP_SPD_VAR_INC');
        handle.transmitClientEvent(0, 203, 0xfffffffb, 1, 16);
        handle.addToDataDefinition(57, 'AUTOPILOT ALTITUDE LOCK VAR:3', 'feet', SimConnectDataType.FLOAT32, 0, 57);
        const buffer = new RawBuffer(4);
        buffer.writeFloat32(12000);
        handle.setDataOnSimObject(57, 0, { tagged: false, arrayCount: 0, buffer });
        await recordHolds(sim2024.record, 'event\tAP_SPD_VAR_INC\t4294967291\t-5\t1\t16');
        await recordHolds(sim2024.record, 'write\tAUTOPILOT ALTITUDE LOCK VAR:3\t12000');
        handle.close();
    }],
]);
process.exit(0);
