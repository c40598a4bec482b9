// CPU time of every thread of a Chromium, from the scheduler's nanosecond
// counters in /proc (the clock-tick counters in /proc/PID/stat are 10 ms
// grains, too coarse for pages that use a fraction of a percent), by
// process kind: browser, gpu-process, utility:audio, renderer, ..., with the
// renderer of the page under test apart as 'page'.
import { readFileSync, readdirSync } from 'node:fs';

function read(path) {
  try { return readFileSync(path, 'utf8'); } catch (e) { return null; }
}

function kindOf(pid, rootPid) {
  if (pid === rootPid) return 'browser';
  // Chromium rewrites its command lines with spaces between the arguments.
  const args = (read(`/proc/${pid}/cmdline`) || '').split(/[\0 ]/);
  const type = (args.find((a) => a.startsWith('--type=')) || '--type=?').slice(7);
  const sub = args.find((a) => a.startsWith('--utility-sub-type='));
  return sub ? `utility:${sub.slice(19).split('.')[0]}` : type;
}

function processes(rootPid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = read(`/proc/${entry}/stat`);
    if (stat) parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
  }
  return [...parents.keys()].filter((pid) => {
    let p = pid;
    while (p > 1 && p !== rootPid) p = parents.get(p) ?? 0;
    return p === rootPid;
  });
}

// Every thread of the browser by 'pid/tid': its process kind, name and nanoseconds on a CPU.
export function snapshot(rootPid) {
  const threads = new Map();
  for (const pid of processes(rootPid)) {
    const kind = kindOf(pid, rootPid);
    let tasks = [];
    try { tasks = readdirSync(`/proc/${pid}/task`); } catch (e) { continue; }
    for (const tid of tasks) {
      const sched = read(`/proc/${pid}/task/${tid}/schedstat`);
      const comm = read(`/proc/${pid}/task/${tid}/comm`);
      if (sched === null || comm === null) continue;
      threads.set(`${pid}/${tid}`, { pid, kind, name: comm.trim().replace(/\d+$/, ''), ns: Number(sched.split(' ')[0]) });
    }
  }
  return threads;
}

// The renderer that worked most between two snapshots: the page's, when the
// page was made to spin in between (Chromium may put a page into a spare
// renderer started long before, so the age of a process tells nothing).
export function busiestRenderer(before, after) {
  const byPid = new Map();
  for (const [key, t] of after)
    if (t.kind === 'renderer') byPid.set(t.pid, (byPid.get(t.pid) || 0) + t.ns - (before.get(key)?.ns ?? 0));
  return [...byPid].sort((a, b) => b[1] - a[1])[0]?.[0];
}

// Nanoseconds used between two snapshots by 'kind thread-name', the page's
// renderer as kind 'page'. A thread that ended in between is lost, which is
// why a window starts after the page settles.
export function used(before, after, pagePid) {
  const byName = new Map();
  for (const [key, t] of after) {
    const ns = t.ns - (before.get(key)?.ns ?? 0);
    const name = `${t.pid === pagePid ? 'page' : t.kind} ${t.name}`;
    byName.set(name, (byName.get(name) || 0) + ns);
  }
  return byName;
}

export function sum(byName, test = () => true) {
  let total = 0;
  for (const [name, ns] of byName) if (test(name.split(' ')[0])) total += ns;
  return total;
}
