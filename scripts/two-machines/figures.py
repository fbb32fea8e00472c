"""The figures of scripts/two-machines.sh: reads what the workload left in
each case's folder (RUN/CASE/res/SIDE, the final databank RUN/CASE/bank and
queue RUN/CASE/orders.pof as the server holds them) and the facts that the
script noted (RUN/facts, "section<TAB>label<TAB>value" lines), and prints one
table. A figure that is not zero where a local disk gives zero is marked
with "!".

    python3 figures.py RUN ROUNDS ENTRIES STABLE CASE...
"""
import collections
import os
import statistics
import sys

SIDES = ("A", "B")
WRITER_SUFFIXES = ("1", "2", "sh")


def lines_of(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]
    except FileNotFoundError:
        return []


def databank_entries(path):
    """Key -> value as the store reads them (the first line of a key counts;
    blanks around "=" belong to neither), and the number of lines whose
    key stood on an earlier line."""
    try:
        data = open(path, "rb").read().decode("utf-8", "replace")
    except FileNotFoundError:
        return None, 0
    entries, repeated = {}, 0
    for line in data.replace("\r\n", "\r").split("\r"):
        if "=" not in line:
            continue
        key, value = line.split("=", 1)
        key = key.strip().lower()
        if key in entries:
            repeated += 1
        else:
            entries[key] = value.strip()
    return entries, repeated


def queue_left(path):
    try:
        data = open(path, "rb").read().decode("utf-8", "replace")
    except FileNotFoundError:
        return []
    return [line for line in data.split("\r\n") if line and not line.startswith("--- Entry by")]


def workload(folder, rounds, entries_per_writer, stable):
    """The figures of one case, as (label, value, bad) rows."""
    res = os.path.join(folder, "res")
    rows = []
    add = lambda label, value, bad=False: rows.append((label, value, bad))
    bank, repeated = databank_entries(os.path.join(folder, "bank"))
    if bank is None:
        add("final databank", "missing", True)
        return rows

    # Every nuvik call and its exit status.
    ops = collections.defaultdict(list)
    failures = collections.Counter()
    messages = collections.Counter()
    failed_arguments = set()
    for side in SIDES:
        for name in sorted(os.listdir(os.path.join(res, side))) if os.path.isdir(os.path.join(res, side)) else []:
            path = os.path.join(res, side, name)
            if name.endswith(".ops"):
                for line in lines_of(path):
                    command, status, start, end, last = (line.split(maxsplit=4) + [""])[:5]
                    ops[command].append(float(end) - float(start))
                    if status != "0":
                        failures[command] += 1
                        failed_arguments.add((command, last))
            elif name.endswith(".err"):
                for line in lines_of(path):
                    messages[line.split(" (")[0][:150]] += 1
    # A consumer that comes before the first entry finds no queue: no failure.
    not_yet = sum(n for m, n in messages.items() if "cfp-take: open: file not found" in m)
    failures["cfp-take"] -= min(not_yet, failures["cfp-take"])
    add("nuvik calls", sum(len(v) for v in ops.values()))
    failed = sum(failures.values())
    add("nuvik calls failed (exit != 0)", failed, failed > 0)
    if failed:
        rows.append(("__failed__", ", ".join(f"{c} {n}" for c, n in sorted(failures.items()) if n), False))

    # The writers' own keys: the last value, the last new key, the removal.
    writers = [side + suffix for side in SIDES for suffix in WRITER_SUFFIXES]
    last = lambda k: f"v{k}" + "x" * (k % 4 * 5)
    # ("sh" writers run all their rounds in one shell process.)
    lost_set = sum(bank.get(f"w{w}".lower()) != last(rounds) for w in writers)
    lost_append = sum(bank.get(f"a{w}_{rounds}".lower()) != "new" for w in writers)
    lost_remove = sum(f"a{w}_{rounds - 1}".lower() in bank for w in writers) if rounds > 1 else 0
    add(f"writers whose last set is lost (of {len(writers)})", lost_set, lost_set > 0)
    add(f"writers whose last appended key is missing (of {len(writers)})", lost_append, lost_append > 0)
    add(f"writers whose last remove is undone (of {len(writers)})", lost_remove, lost_remove > 0)
    add("key lines repeated in the databank", repeated, repeated > 0)
    stable_wrong = sum(bank.get(f"s{s}") != f"stable {s}" for s in range(1, stable + 1))
    add(f"stable entries wrong at the end (of {stable})", stable_wrong, stable_wrong > 0)

    # The serial list: every element once, numbered 1..N without a gap.
    expected = {f"{w}-{k}" for w in writers for k in range(1, rounds + 1)}
    slots = {int(key[4:]): value for key, value in bank.items() if key.startswith("slot") and key[4:].isdigit()}
    values = collections.Counter(slots.values())
    contiguous = 0
    while contiguous + 1 in slots:
        contiguous += 1
    missing_values = expected - set(values)
    missing = len(missing_values)
    reported = sum(("append-serial", v) in failed_arguments for v in missing_values)
    twice = sum(n - 1 for n in values.values() if n > 1)
    gaps = len(slots) - contiguous
    add("serials appended (expected)", len(expected))
    add("serials found", len(slots))
    add("serials missing (lost updates)", missing, missing > 0)
    add("  of which silently (append-serial had exit 0)", missing - reported, missing - reported > 0)
    add("serials found twice", twice, twice > 0)
    add("serial numbers after a gap", gaps, gaps > 0)

    # The queue: every written entry taken exactly once, each writer's in order.
    written = []
    for side in SIDES:
        statuses = [line.split()[1] for line in lines_of(os.path.join(res, side, f"Q{side}.ops"))]
        written += [f"q{side}-{e}" for e, status in enumerate(statuses, 1) if status == "0"]
    taken = collections.Counter()
    order_faults = 0
    for side in SIDES:
        last_of = {}
        for entry in lines_of(os.path.join(res, side, "taken")):
            taken[entry] += 1
            writer, _, number = entry.partition("-")
            if number.isdigit():
                if int(number) <= last_of.get(writer, 0):
                    order_faults += 1
                last_of[writer] = int(number)
    left = collections.Counter(queue_left(os.path.join(folder, "orders.pof")))
    lost = sum(1 for e in written if taken[e] + left[e] == 0)
    taken_twice = sum(n - 1 for n in taken.values() if n > 1)
    strange = sum(n for e, n in taken.items() if e not in written)
    add("queue entries written", len(written))
    add("queue entries lost (neither taken nor left)", lost, lost > 0)
    add("queue entries taken twice", taken_twice, taken_twice > 0)
    add("queue entries left in the queue", sum(left.values()), sum(left.values()) > 0)
    add("taken entries never written", strange, strange > 0)
    add("taken out of a writer's order", order_faults, order_faults > 0)

    # Readers: wrong answers, and stale reads of the other machine's ticker.
    wrong = sum(len(lines_of(os.path.join(res, side, "wrong"))) for side in SIDES)
    reads = sum(int((lines_of(os.path.join(res, side, "reader-rounds")) or ["0"])[0]) for side in SIDES)
    add("reader rounds (query, tick; list every 5th)", reads)
    add("reads of a stable entry wrong", wrong, wrong > 0)
    stale, tick_reads, ages = 0, 0, []
    for side, other in (("A", "B"), ("B", "A")):
        ticks = sorted((float(t), int(n)) for n, t in (line.split() for line in lines_of(os.path.join(res, other, "ticks"))))
        done = {n: t for t, n in ticks}
        for line in lines_of(os.path.join(res, side, "tick-reads")):
            start, value = line.split(maxsplit=1)
            start = float(start)
            value = int(value) if value.isdigit() else -1
            tick_reads += 1
            committed = max((n for t, n in ticks if t < start), default=0)
            if value < committed:
                stale += 1
                ages.append(start - done.get(value + 1, start))
    add("reads of the other machine's ticker", tick_reads)
    add("stale reads (older than a set that had returned)", stale if not ages else
        f"{stale} (oldest {max(ages) * 1000:.0f} ms behind)", stale > 0)

    for command in ("set", "append-serial", "cfp-write", "cfp-take", "query"):
        if ops[command]:
            add(f"median time of {command}", f"{statistics.median(ops[command]) * 1000:.0f} ms")
    if messages:
        rows.append(("__messages__", messages, False))
    return rows


def main():
    run, rounds, entries, stable = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    # A case counts once its workload has run to the end.
    cases = [c for c in sys.argv[5:] if os.path.exists(os.path.join(run, c, "complete"))]
    out = []
    if cases:
        results = {c: workload(os.path.join(run, c), rounds, entries, stable) for c in cases}
        labels = []
        for c in cases:
            for label, _, _ in results[c]:
                if label not in labels and not label.startswith("__"):
                    labels.append(label)
        table = {c: {label: (value, bad) for label, value, bad in results[c]} for c in cases}
        width = max(len(label) for label in labels)
        columns = [max(len(c), *(len(str(table[c].get(l, ("-",))[0])) + 1 for l in labels)) for c in cases]
        out.append("Shared databank and queue, two writers' machines (figure: " + ", ".join(cases) + ")")
        out.append(f"{'':{width}}  " + "  ".join(f"{c:>{w}}" for c, w in zip(cases, columns)))
        for label in labels:
            cells = []
            for c, w in zip(cases, columns):
                value, bad = table[c].get(label, ("-", False))
                cells.append(f"{str(value) + ('!' if bad else ''):>{w}}")
            out.append(f"{label:{width}}  " + "  ".join(cells))
        for c in cases:
            extra = dict((l, v) for l, v, _ in results[c])
            messages = extra.get("__messages__")
            if "__failed__" in extra:
                out.append(f"failed calls, {c}: {extra['__failed__']}")
            if messages:
                out.append(f"their messages, {c}:")
                for message, n in messages.most_common(6):
                    out.append(f"  {n:5} x {message}")
    sections = collections.OrderedDict()
    for line in lines_of(os.path.join(run, "facts")):
        section, label, value = (line.split("\t") + ["", ""])[:3]
        sections.setdefault(section, []).append((label, value))
    for section, facts in sections.items():
        out.append("")
        out.append(section)
        width = max(len(label) for label, _ in facts)
        for label, value in facts:
            out.append(f"  {label:{width}}  {value}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
