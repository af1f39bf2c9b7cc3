"""Reads the accessible tree of a running program as a screen reader does, over AT-SPI with
pyatspi. It runs in a process of its own, so that the session bus it finds the accessibility bus
on is the test's private one (DBUS_SESSION_BUS_ADDRESS in its environment):

  atspi_probe.py tree NAME    prints the tree of the application NAME as one JSON list of nodes,
                              each {"role", "name", "description", "labelled_by"}, depth first
  atspi_probe.py events NAME  prints "ready" once listening, then one JSON line for each change
                              of an object's name or description in that application:
                              {"event", "role", "value"} with the new name or description, until
                              it is ended
"""

import json
import sys

import pyatspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def labels(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


def walk(node, out):
    out.append({"role": node.getRoleName(), "name": node.name,
                "description": node.description, "labelled_by": labels(node)})
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, out)


def tree(name):
    app = application(name)
    if app is None:
        print("null")
        return
    nodes = []
    walk(app, nodes)
    print(json.dumps(nodes))


def events(name):
    def changed(event):
        try:
            if event.host_application.name != name:
                return
            role = event.source.getRoleName()
            name_changed = event.type.endswith("accessible-name")
            value = event.source.name if name_changed else event.source.description
        except Exception:  # the object went away meanwhile
            return
        print(json.dumps({"event": event.type, "role": role, "value": value}), flush=True)

    pyatspi.Registry.registerEventListener(changed,
                                           "object:property-change:accessible-name",
                                           "object:property-change:accessible-description")
    print("ready", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    {"tree": tree, "events": events}[sys.argv[1]](sys.argv[2])
