"""Helpers shared by the content scripts."""


def retarget(value, old_root, new_root):
    """Every object path in `value` (any JSON) that starts at `old_root` made to start at
    `new_root` instead: references inside a rig name its root, which changes when the rig's tree
    is placed under another name."""
    if isinstance(value, str) and (value == old_root or value.startswith(old_root + "/")):
        return new_root + value[len(old_root):]
    if isinstance(value, list):
        return [retarget(v, old_root, new_root) for v in value]
    if isinstance(value, dict):
        return {k: retarget(v, old_root, new_root) for k, v in value.items()}
    return value
