// Decodes the PNGs that Chromium's screenshots produce (8-bit greyscale, RGB or RGBA, with or
// without alpha, not interlaced) into RGBA pixels, and summarises them for the rendering checks.
import { inflateSync } from 'node:zlib';

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const channelsByColourType = new Map([[0, 1], [2, 3], [4, 2], [6, 4]]);

export function decodePng(buffer) {
    if (buffer.length < 8 || !buffer.subarray(0, 8).equals(signature)) throw new Error('not a PNG: bad signature');
    let header = null;
    const idat = [];
    for (let at = 8; at + 8 <= buffer.length;) {
        const length = buffer.readUInt32BE(at);
        const type = buffer.toString('latin1', at + 4, at + 8);
        const data = buffer.subarray(at + 8, at + 8 + length);
        if (data.length !== length) throw new Error(`PNG chunk ${type} is cut short`);
        if (type === 'IHDR') header = readHeader(data);
        else if (type === 'IDAT') idat.push(data);
        else if (type === 'IEND') break;
        at += 12 + length;
    }
    if (!header) throw new Error('PNG has no IHDR chunk');
    return { width: header.width, height: header.height, rgba: toRgba(unfilter(inflateSync(Buffer.concat(idat)), header), header) };
}

function readHeader(data) {
    const header = {
        width: data.readUInt32BE(0),
        height: data.readUInt32BE(4),
        bitDepth: data[8],
        colourType: data[9],
        interlace: data[12],
    };
    header.channels = channelsByColourType.get(header.colourType);
    if (header.bitDepth !== 8 || !header.channels || header.interlace !== 0) {
        throw new Error(`PNG format not handled: bit depth ${header.bitDepth}, colour type ${header.colourType}, interlace ${header.interlace}`);
    }
    return header;
}

function paeth(left, up, upLeft) {
    const estimate = left + up - upLeft;
    const toLeft = Math.abs(estimate - left);
    const toUp = Math.abs(estimate - up);
    const toUpLeft = Math.abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Undoes the per-row filters (none, sub, up, average, Paeth) into plain samples.
function unfilter(raw, { width, height, channels }) {
    const stride = width * channels;
    if (raw.length < (stride + 1) * height) throw new Error('PNG image data is cut short');
    const out = Buffer.alloc(stride * height);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const row = y * stride;
        for (let i = 0; i < stride; i++) {
            const left = i >= channels ? out[row + i - channels] : 0;
            const up = y > 0 ? out[row - stride + i] : 0;
            const upLeft = y > 0 && i >= channels ? out[row - stride + i - channels] : 0;
            let value;
            switch (filter) {
            case 0: value = line[i]; break;
            case 1: value = line[i] + left; break;
            case 2: value = line[i] + up; break;
            case 3: value = line[i] + ((left + up) >> 1); break;
            case 4: value = line[i] + paeth(left, up, upLeft); break;
            default: throw new Error(`PNG row ${y} has unknown filter ${filter}`);
            }
            out[row + i] = value & 0xff;
        }
    }
    return out;
}

function toRgba(samples, { width, height, channels }) {
    if (channels === 4) return samples;
    const rgba = Buffer.alloc(width * height * 4);
    for (let p = 0; p < width * height; p++) {
        const s = samples.subarray(p * channels, (p + 1) * channels);
        const grey = channels <= 2;
        rgba[p * 4] = s[0];
        rgba[p * 4 + 1] = grey ? s[0] : s[1];
        rgba[p * 4 + 2] = grey ? s[0] : s[2];
        rgba[p * 4 + 3] = channels === 2 ? s[1] : channels === 4 ? s[3] : 255;
    }
    return rgba;
}

// What the rendering checks look at: how many distinct colours (to 4 bits a channel, so noise
// in anti-aliased edges does not count), the most common one (the clear colour, as a rule) and
// the share of pixels that differ from it.
export function colourSummary({ width, height, rgba }) {
    const counts = new Map();
    for (let p = 0; p < width * height; p++) {
        const key = ((rgba[p * 4] >> 4) << 8) | ((rgba[p * 4 + 1] >> 4) << 4) | (rgba[p * 4 + 2] >> 4);
        counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    let dominant = 0;
    let dominantCount = -1;
    for (const [key, count] of counts) {
        if (count > dominantCount) {
            dominant = key;
            dominantCount = count;
        }
    }
    const total = width * height;
    return {
        distinctColours: counts.size,
        dominantColour: [(dominant >> 8) * 17, ((dominant >> 4) & 15) * 17, (dominant & 15) * 17],
        shareNotDominant: total ? 1 - dominantCount / total : 0,
    };
}

// Samples a grid of points across the image and tells how many differ from the dominant colour:
// a picture of a scene has many, a cleared or black canvas none.
export function gridSamplesOffColour(image, dominantColour, gridSize = 8) {
    let off = 0;
    for (let gy = 0; gy < gridSize; gy++) {
        for (let gx = 0; gx < gridSize; gx++) {
            const x = Math.floor(((gx + 0.5) / gridSize) * image.width);
            const y = Math.floor(((gy + 0.5) / gridSize) * image.height);
            const at = (y * image.width + x) * 4;
            const distance = Math.abs(image.rgba[at] - dominantColour[0]) + Math.abs(image.rgba[at + 1] - dominantColour[1])
                + Math.abs(image.rgba[at + 2] - dominantColour[2]);
            if (distance > 24) off++;
        }
    }
    return off;
}

// The mean difference per channel between two pictures of the same size, 0 to 255.
export function meanDifference(a, b) {
    if (a.width !== b.width || a.height !== b.height) throw new Error(`pictures differ in size: ${a.width}x${a.height} and ${b.width}x${b.height}`);
    let sum = 0;
    for (let i = 0; i < a.rgba.length; i++) sum += Math.abs(a.rgba[i] - b.rgba[i]);
    return sum / a.rgba.length;
}
