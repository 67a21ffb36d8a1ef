// The page's icons, drawn here at build time: the ground's off-white staircase going down to the
// right on the first level's sky, with the runner's blue on the top step. PNG files written with node's zlib.
// A maskable icon keeps its drawing inside the middle 80 % (the safe zone a launcher may crop to).
import { deflateSync } from 'node:zlib';

export const iconColours = { background: [0xa8, 0xd8, 0xea], stairs: [0xf4, 0xf1, 0xea], runner: [0x2f, 0x80, 0xed] };

const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const typed = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(typed));
    return Buffer.concat([length, typed, crc]);
}

// An RGB image (width*height*3 bytes) as a PNG file.
export function encodePng(width, height, rgb) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // truecolour
    const rows = Buffer.alloc((width * 3 + 1) * height);
    for (let y = 0; y < height; y++) {
        rows[y * (width * 3 + 1)] = 0; // no filter
        rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
    }
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk('IHDR', header),
        chunk('IDAT', deflateSync(rows, { level: 9 })),
        chunk('IEND', Buffer.alloc(0)),
    ]);
}

// What covers the point (u, v) of the drawing, both in [0, 1) from the top-left.
function colourAt(u, v) {
    const steps = 4;
    // Step i spans u in [i/steps, 1) and its top is lower by one step height each time.
    const step = Math.floor(u * steps);
    const top = 0.35 + step * 0.15;
    const runner = { u: 0.16, v: 0.2, r: 0.09 };
    if ((u - runner.u) ** 2 + (v - runner.v) ** 2 < runner.r ** 2) return iconColours.runner;
    if (u >= 0.06 && u < 0.26 && v >= 0.29 && v < 0.35) return iconColours.runner;
    if (v >= top && v < 1 && u >= 0) return iconColours.stairs;
    return iconColours.background;
}

// A square icon of `size` pixels; `inset` is the share of each side left as plain background.
// Four samples a pixel smooth the edges.
export function drawIcon(size, inset = 0.1) {
    const rgb = Buffer.alloc(size * size * 3);
    const span = 1 - 2 * inset;
    const offsets = [0.25, 0.75];
    for (let y = 0; y < size; y++) {
        for (let x = 0; x < size; x++) {
            const sum = [0, 0, 0];
            for (const oy of offsets) {
                for (const ox of offsets) {
                    const u = ((x + ox) / size - inset) / span;
                    const v = ((y + oy) / size - inset) / span;
                    const inside = u >= 0 && u < 1 && v >= 0 && v < 1;
                    const colour = inside ? colourAt(u, v) : iconColours.background;
                    for (let c = 0; c < 3; c++) sum[c] += colour[c];
                }
            }
            for (let c = 0; c < 3; c++) rgb[(y * size + x) * 3 + c] = Math.round(sum[c] / 4);
        }
    }
    return encodePng(size, size, rgb);
}

// The icons the manifest lists: file name, size, purpose and the PNG bytes.
export function pageIcons() {
    return [
        { file: 'icon-192.png', size: 192, purpose: 'any', png: drawIcon(192, 0.04) },
        { file: 'icon-512.png', size: 512, purpose: 'any', png: drawIcon(512, 0.04) },
        { file: 'icon-maskable-512.png', size: 512, purpose: 'maskable', png: drawIcon(512, 0.2) },
    ];
}
