// The canvas against the headless twin: the page's 640 x 480 pixels, the
// replay driver's shots, and where two pictures differ.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// The canvas as 640 x 480 RGB rows, top first.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(`(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let s = '';
    for (let i = 0; i < data.length; i += 4) s += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return btoa(s);
  })()`);
  return Buffer.from(base64, 'base64');
}

// A 24-bit 640 x 480 BMP from the replay driver, as RGB rows, top first.
export function bmpPixels(path) {
  const file = readFileSync(path);
  const offset = file.readUInt32LE(10);
  const out = Buffer.alloc(640 * 480 * 3);
  for (let y = 0; y < 480; ++y) {
    const row = offset + (479 - y) * 1920;
    for (let x = 0; x < 640; ++x) {
      out[(y * 640 + x) * 3] = file[row + x * 3 + 2];
      out[(y * 640 + x) * 3 + 1] = file[row + x * 3 + 1];
      out[(y * 640 + x) * 3 + 2] = file[row + x * 3];
    }
  }
  return out;
}

export function firstDifference(a, b, width = 640) {
  let count = 0, first = -1;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      if (first < 0) first = i / 3;
      ++count;
    }
  }
  return count === 0 ? null
    : `${count} pixels differ, the first at (${first % width}, ${Math.floor(first / width)})`;
}

// Runs a replay script headless and gives its frame lines.
export function runReplay(replay, scratch, seed, lines) {
  const script = join(scratch, `script-${Date.now()}-${Math.random()}.txt`);
  writeFileSync(script, lines.join('\n') + '\n');
  const output = execFileSync(replay, ['--seed', String(seed), script], { maxBuffer: 1 << 28 }).toString();
  return output.trim().split('\n').map((line) => JSON.parse(line));
}
