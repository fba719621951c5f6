<%@ Language=VBScript %>
<html>
<% Dim name
   name = Request("name") %>
<p>Hello, <%= name %>!</p>
<a href="<%= url %>">link</a>
<!--- a ColdFusion comment
  <b>not a tag</b> --->
<cfif x IS 1><cfset y = "a"></cfif>
</html>
